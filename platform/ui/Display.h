#pragma once
// Whether a display can be had, asked without Qt: the platforms Qt would try and whether each
// one's display answers, so that a caller that shows nothing need not load Qt to find out.
#include <string>
#include <string_view>
#include <vector>

namespace platform::ui {

struct PlatformKind {
  std::string_view name;
  const char* plugin;  // file in the platforms plugin folder
  bool (*reachable)();
};

// The platforms Qt would try, in its order, each with its options as QT_QPA_PLATFORM spells it:
// that variable's list, or else the default for the session.
std::vector<std::string> CandidatePlatforms();

// The kind a candidate names, or null for a platform that cannot be tried before Qt is asked to
// open it (one that fails to open aborts the process).
const PlatformKind* FindPlatformKind(const std::string& candidate);

// Folders that QT_QPA_PLATFORM_PLUGIN_PATH and QT_PLUGIN_PATH add to Qt's own platforms folder.
std::vector<std::string> PlatformPluginFoldersFromEnvironment();

// Some candidate platform is known and its display answers. Whether Qt's plugin for it loads is
// not asked here.
bool DisplayReachable();

}  // namespace platform::ui
