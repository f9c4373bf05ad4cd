/*
 * Streams a URL's body to a staged file on a pool worker, pausing after each chunk, and reports
 * the end on the main thread. StartDownload resets the shared Transfer and posts Run, which keeps
 * a failure as text in the result. A second post, back to the main thread, calls OnWorkerDone,
 * which marks the downloader idle and then calls the handlers. Worker and downloader each hold the
 * Transfer, so neither has to outlive the other.
 */
#include "content_update/http_limit_downloader.h"

#include <algorithm>
#include <atomic>
#include <chrono>
#include <condition_variable>
#include <exception>
#include <span>
#include <stdexcept>

#include "content_update/staged_file_writer.h"
#include "core/file_util.h"
#include "platform/engine/engine.h"
#include "platform/engine/http_read_stream.h"
#include "platform/engine/log.h"
#include "platform/engine/worker_pool.h"

namespace Mox::Dravel {

using engine::Debug;

// What the worker shares with its downloader: it outlives a downloader destroyed mid-download,
// and `owner` (main thread only) tells the continuation whether anyone is left to tell.
struct HttpLimitDownloader::Transfer {
  std::vector<std::uint8_t> buffer = std::vector<std::uint8_t>(kChunkSize);
  std::atomic<std::uint64_t> downloadedBytes{0};
  Result result;
  HttpLimitDownloader* owner = nullptr;

  // Cancel and the worker meet under this lock over `cancelled` and `stream`. The result needs
  // none: the worker writes it before posting the completion that reads it.
  std::mutex lock;
  std::condition_variable wake;
  bool cancelled = false;
  // Points at a local of Run, so it is null whenever that stream does not exist.
  engine::HttpReadStream* stream = nullptr;

  // The stream is cancelled with the lock held, because Detach needs the same lock before Run can
  // destroy it.
  void Cancel() {
    std::lock_guard guard(lock);
    cancelled = true;
    if (stream) stream->Cancel();
    wake.notify_all();
  }
  bool IsCancelled() {
    std::lock_guard guard(lock);
    return cancelled;
  }
  // Waiting on the condition instead of sleeping lets Cancel end the pause at once. The predicate
  // also covers a cancel that came before the wait began.
  void Pause(int milliseconds) {
    if (sleepHook) {
      sleepHook(milliseconds);
      return;
    }
    std::unique_lock guard(lock);
    wake.wait_for(guard, std::chrono::milliseconds(milliseconds), [this] { return cancelled; });
  }
  void Run(const std::string& url, const std::string& file, int sleepTime,
           std::chrono::milliseconds readTimeout);
};

void HttpLimitDownloader::Transfer::Run(const std::string& url, const std::string& file,
                                        int sleepTime, std::chrono::milliseconds readTimeout) {
  try {
    engine::HttpReadStream response(url, readTimeout);
    {
      // A cancel that arrived before the stream was published had nothing to interrupt, so it is
      // caught here.
      std::lock_guard guard(lock);
      if (cancelled) return;
      stream = &response;
    }
    // Declared after `response` and so destroyed before it: the pointer is cleared while the
    // stream still exists, on a throw as well.
    struct Detach {
      Transfer& transfer;
      ~Detach() {
        std::lock_guard guard(transfer.lock);
        transfer.stream = nullptr;
      }
    } detach{*this};
    response.Open();
    StagedFileWriter out(file);
    std::string error;
    if (!out.Open(error)) throw std::runtime_error(error);
    while (!IsCancelled()) {
      const std::size_t count = response.Read(buffer);
      // A read of no bytes is the end of the body.
      if (count < 1) break;
      downloadedBytes += count;
      if (!out.Write(std::span(buffer).first(count), error)) throw std::runtime_error(error);
      Pause(sleepTime);
    }
    // A cancelled download stays unfinished: the writer removes its staged copy.
    if (!IsCancelled() && !out.Commit(error)) throw std::runtime_error(error);
  } catch (const std::exception& error) {
    // What an interrupted read throws lands here too; the `cancelled` flag, not this text, decides
    // what the handlers get as isCancel.
    result.error = error.what();
  }
}

HttpLimitDownloader::HttpLimitDownloader() : _transfer(std::make_shared<Transfer>()) {
  _transfer->owner = this;
}

HttpLimitDownloader::~HttpLimitDownloader() {
  // The worker is not waited for. With no owner, the completion it posts later calls no handler.
  _transfer->owner = nullptr;
  _transfer->Cancel();
}

int HttpLimitDownloader::SleepTimeFor(int speed) {
  // Below 1 (a limit smaller than the busy count) the division means nothing: the slowest pace.
  const float chunks = std::max(float(DEFAULT_DOWNLOAD_SPEED) / float(std::max(speed, 1)), 1.0f);
  // At 256 this is 4096 / 256 = 16 times 17, or 272 ms; 69632 bytes per 272 ms is 256 bytes per
  // ms. At 5000 the ratio 0.82 is raised to 1, giving 17 ms.
  return static_cast<int>(chunks * float(DEFAULT_SLEEP_TIME));
}

bool HttpLimitDownloader::StartDownload(const std::string& url, const std::string& file,
                                        int speed) {
  // Stays false from here until OnWorkerDone, so two workers never share one Transfer.
  if (!_isDone) {
    Debug::LogError("[packet] HttpLimitDownloader is Downloading");
    return false;
  }
  FileUtil::EnsureFolder(file);
  _file = file;
  _url = url;
  _sleepTime = SleepTimeFor(speed);

  Debug::Log("[packet] HttpLimitDownloader StartDownload:" + _file);
  // Idle means the last worker has finished, so its state is free to start afresh.
  _transfer->cancelled = false;
  _transfer->result = {};
  _transfer->downloadedBytes = 0;
  _isDone = false;
  engine::Engine& engine = engine::Engine::Current();
  // Captures copies and the shared Transfer but not `this`, which may be gone when the worker
  // runs.
  engine.workers().Post([transfer = _transfer, url, file = _file, sleepTime = _sleepTime,
                         timeout = readTimeout, &engine] {
    transfer->Run(url, file, sleepTime, timeout);
    // The engine joins its workers before it goes, so it is still there to post to.
    engine.PostToMainThread([transfer] {
      if (transfer->owner) transfer->owner->OnWorkerDone();
    });
  });
  return true;
}

void HttpLimitDownloader::OnWorkerDone() {
  _isDone = true;
  if (_transfer->IsCancelled()) {
    Debug::LogError("[packet] HttpLimitDownloader IsCancellationRequested:" + _file);
    RaiseCompleted(_transfer->result, true);
  } else {
    Debug::Log("[packet] HttpLimitDownloader cb:" + _file);
    RaiseCompleted(_transfer->result, false);
  }
}

void HttpLimitDownloader::RaiseCompleted(const Result& result, bool isCancel) {
  std::vector<std::pair<int, CompletedHandler>> handlers;
  {
    std::lock_guard guard(_handlersLock);
    // Handlers run from a copy, outside the lock, so one may add or remove handlers without
    // deadlock. Such a change counts from the next completion on.
    handlers = _handlers;
  }
  for (const auto& [id, handler] : handlers) {
    try {
      handler(result, isCancel);
    } catch (const std::exception& error) {
      Debug::LogError("[packet] HttpLimitDownloader error:" + std::string(error.what()) + _file);
    }
  }
}

void HttpLimitDownloader::Dispose() {
  if (!_isDone) _transfer->Cancel();
}

int HttpLimitDownloader::AddCompleted(CompletedHandler handler) {
  std::lock_guard guard(_handlersLock);
  _handlers.emplace_back(_nextHandlerId, std::move(handler));
  return _nextHandlerId++;
}

void HttpLimitDownloader::RemoveCompleted(int handlerId) {
  std::lock_guard guard(_handlersLock);
  std::erase_if(_handlers, [&](const auto& entry) { return entry.first == handlerId; });
}

std::uint64_t HttpLimitDownloader::DownloadedBytes() const {
  return _transfer->downloadedBytes;
}

}  // namespace Mox::Dravel
