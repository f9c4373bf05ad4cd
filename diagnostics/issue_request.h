#pragma once

#include <cstdint>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

#include "diagnostics/diagnostics_config.h"
#include "platform/engine/component.h"
#include "platform/engine/object.h"
#include "platform/engine/routine.h"

namespace engine {
class WebRequest;
}

namespace Mox::Dravel {

// One attachment.
struct FileData {
  std::string fileName;
  std::vector<std::uint8_t> bytes;
};

// Files an issue with the issue tracker's open API: a plugin token, a work item of type "issue"
// with a title and a description, then each attachment, one after the other. The requests run
// as routines on this component. The tracker's address and credentials are configuration and
// never reach the log. Main thread only.
class IssueRequest : public engine::Behaviour {
 public:
  static constexpr std::string_view kTypeName = "Mox.Dravel.IssueRequest";
  static constexpr const char* kNotConfigured =
      "IssueRequest: the issue tracker is not configured; no issue is filed";

  // The first component created, while it is alive.
  static IssueRequest* GetInstance() { return Instance.get(); }

  // Becomes the instance unless one is alive, and takes the tracker from the app package.
  void Awake() override;
  void Configure(const IssueTrackerConfig& config);

  void SetUploadFiles(std::vector<FileData> files) { uploadFiles = std::move(files); }
  void SetTitle(std::string text) { title = std::move(text); }
  void SetDesc(std::string text) { desc = std::move(text); }

  // Files the title, description and attachments as they are now; a later change is for the
  // next issue.
  void Test();
  engine::Routine GetWorkTypes();
  // At the end of the frame, the screen as PNG becomes the only attachment, "screenshot.png".
  engine::Routine CaptureScreenAndConvertToPNG();

  static inline engine::Ref<IssueRequest> Instance;

  std::string project_key;
  std::string user_key;
  std::string plugin_token;
  std::string lastItemId;
  std::vector<FileData> uploadFiles;
  std::string title = "test";
  std::string desc = "test bug";

 private:
  // What one issue files, and the item it got.
  struct Issue {
    std::string title;
    std::string desc;
    std::vector<FileData> files;
    std::string itemId;
  };

  bool Usable();
  engine::Routine TestIssue(std::shared_ptr<Issue> issue);
  engine::Routine GetPluginToken();
  engine::Routine CreateIssue(std::shared_ptr<Issue> issue);
  engine::Routine UploadAttachments(std::shared_ptr<Issue> issue, std::size_t index);
  std::string Url(const std::string& path) const;
  void AddTrackerHeaders(engine::WebRequest& request) const;

  IssueTrackerConfig config_;
  bool warnedUnusable_ = false;
};

}  // namespace Mox::Dravel
