// What content downloads cost: FileUtil::GetFileMd5 of a 64 MiB file against OpenSSL's one-shot
// MD5 of the same bytes in memory, and an unlimited bundle download of a 64 MiB file from the
// loopback server (whole response in memory, staged write, rename into "packet") against a plain
// libcurl download of the same URL straight into a file.
#include <benchmark/benchmark.h>
#include <curl/curl.h>
#include <openssl/evp.h>
#include <unistd.h>

#include <cstdio>
#include <filesystem>
#include <fstream>
#include <optional>
#include <string>

#include "bench/ratio_reporter.h"
#include "content_update/asset_download_manager.h"
#include "core/file_util.h"
#include "net/http_manager.h"
#include "platform/engine/application.h"
#include "platform/engine/component.h"
#include "platform/engine/engine.h"
#include "platform/engine/game_object.h"
#include "platform/engine/log.h"
#include "tests/peers/http_server.h"

namespace {

namespace fs = std::filesystem;
using Mox::Dravel::AssetDownloadManager;
using Mox::Dravel::FileUtil;
using Mox::Dravel::HttpManager;

// Each iteration counts 67,108,864 bytes, so both sides of a pair must process the whole file.
constexpr std::size_t kFileBytes = 64 * 1024 * 1024;

class RoutineHost : public engine::Behaviour {};

// The 64 MiB of content, as a file and in memory, served by a loopback server, with an engine
// whose entry object hosts the requests; for the life of the program.
class Content {
 public:
  // The process id in the directory name keeps simultaneous runs apart. The engine member is
  // already built when this body runs, so a game object can be created here.
  Content() : root_(fs::temp_directory_path() / ("content_bench_" + std::to_string(getpid()))) {
    engine::Debug::SetSink([](engine::LogType, const std::string&) {});
    fs::create_directories(root_ / "persistent");
    engine::Application::SetPersistentDataPath((root_ / "persistent").string());
    bytes_.resize(kFileBytes);
    // Fixed but varied content: the product is shifted right by 13 bits and cut to its low byte.
    // For i = 1, 2654435761 >> 13 is 324027, whose low byte is 187.
    for (std::size_t i = 0; i < bytes_.size(); ++i) bytes_[i] = char((i * 2654435761u) >> 13);
    // The stream is a temporary, so the file is flushed and closed at the end of this statement,
    // before a benchmark opens it.
    std::ofstream(file(), std::ios::binary).write(bytes_.data(), std::streamsize(bytes_.size()));
    server_.Route("/aa/big.bundle", [this](const peers::HttpRequestRecord&) {
      return peers::HttpReply{200, {{"Content-Type", "application/octet-stream"}}, bytes_};
    });
    host_ = engine::GameObject::Create("PersistRoot")->AddComponent<RoutineHost>();
    HttpManager::SetRoutineHost([this] { return host_.get(); });
  }
  ~Content() {
    // The installed lambda reads host_ through this, so it is withdrawn before the members are
    // destroyed.
    HttpManager::SetRoutineHost({});
    fs::remove_all(root_);
    engine::Debug::Reset();
  }

  fs::path file() const { return root_ / "big.bin"; }
  fs::path downloaded() const { return root_ / "curl.bin"; }
  const std::string& bytes() const { return bytes_; }
  std::string url() const { return server_.Url("/aa/big.bundle"); }
  engine::Engine& engine() { return engine_; }

 private:
  // Declaration order matters: bytes_ outlives the server that replies with it, and host_ goes
  // before engine_.
  fs::path root_;
  std::string bytes_;
  peers::HttpServer server_;
  engine::Engine engine_;
  engine::Ref<RoutineHost> host_;
};

// Built on the first call, which the benchmarks make before their timed loops, so writing the file
// and starting the server are not measured.
Content& Shared() {
  static Content content;
  return content;
}

void GetFileMd5(benchmark::State& state) {
  Content& content = Shared();
  for (auto _ : state) {
    benchmark::DoNotOptimize(FileUtil::GetFileMd5(content.file().string()));
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
BENCHMARK(GetFileMd5)->Unit(benchmark::kMillisecond);

void OneShotMd5InMemory(benchmark::State& state) {
  const std::string& bytes = Shared().bytes();
  unsigned char digest[EVP_MAX_MD_SIZE];
  unsigned int length = 0;
  for (auto _ : state) {
    EVP_Digest(bytes.data(), bytes.size(), digest, &length, EVP_md5(), nullptr);
    benchmark::DoNotOptimize(digest);
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
BENCHMARK(OneShotMd5InMemory)->Unit(benchmark::kMillisecond);

void UnlimitedPacketDownload(benchmark::State& state) {
  Content& content = Shared();
  for (auto _ : state) {
    // Empty until the callback runs, so the wait below can tell a pending download from a failed
    // one.
    std::optional<bool> outcome;
    AssetDownloadManager::DownloadPacket(
        content.url(), "aa/big.bundle",
        [&outcome](bool success, const std::string&, const std::string&) { outcome = success; },
        std::nullopt, false, 0);
    while (!outcome) content.engine().Step(1.0 / 60);
    if (!*outcome) state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
// Measured in wall time, since waiting for a transfer uses little CPU; this also appends
// /real_time to the name that main must give.
BENCHMARK(UnlimitedPacketDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

// libcurl aborts the transfer when the result differs from size * count. fwrite returns whole
// items, hence the multiplication: with size 1, writing 10000 of 16384 items returns 10000 and
// stops the download.
std::size_t WriteToFile(char* data, std::size_t size, std::size_t count, void* file) {
  return std::fwrite(data, size, count, static_cast<std::FILE*>(file)) * size;
}

void PlainCurlDownload(benchmark::State& state) {
  Content& content = Shared();
  const std::string url = content.url();
  for (auto _ : state) {
    std::FILE* file = std::fopen(content.downloaded().c_str(), "wb");
    CURL* easy = curl_easy_init();
    curl_easy_setopt(easy, CURLOPT_URL, url.c_str());
    curl_easy_setopt(easy, CURLOPT_WRITEFUNCTION, &WriteToFile);
    curl_easy_setopt(easy, CURLOPT_WRITEDATA, file);
    const CURLcode code = curl_easy_perform(easy);
    curl_easy_cleanup(easy);
    // fclose stands first so that it runs even after a failed transfer; it also reports a failed
    // write of data still buffered.
    if (std::fclose(file) != 0 || code != CURLE_OK) state.SkipWithError("the download failed");
  }
  state.SetBytesProcessed(std::int64_t(state.iterations()) * std::int64_t(kFileBytes));
}
BENCHMARK(PlainCurlDownload)->Unit(benchmark::kMillisecond)->UseRealTime();

}  // namespace

int main(int argc, char** argv) {
  return bench::RunWithRatios(
      argc, argv,
      {{"GetFileMd5", "OneShotMd5InMemory"},
       {"UnlimitedPacketDownload/real_time", "PlainCurlDownload/real_time"}});
}
