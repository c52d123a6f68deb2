#pragma once
// A file system of 64 KiB mounted on a folder, to run out of room in. The mount is made in a mount
// namespace of the test process's own, so that nothing stays mounted when the process ends, however
// it ends. Only a process that may mount (root) gets one.
#include <sched.h>
#include <sys/mount.h>

#include <fstream>
#include <string>

namespace testing_support {

class SmallDisk {
 public:
  explicit SmallDisk(std::string folder) : folder_(std::move(folder)) {
    mounted_ = unshare(CLONE_NEWNS) == 0 &&
               mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) == 0 &&
               mount("tmpfs", folder_.c_str(), "tmpfs", 0, "size=64k") == 0;
  }
  ~SmallDisk() {
    if (mounted_) umount2(folder_.c_str(), MNT_DETACH);
  }
  SmallDisk(const SmallDisk&) = delete;
  SmallDisk& operator=(const SmallDisk&) = delete;

  bool Mounted() const { return mounted_; }
  // Fills what room is left with the file `name`.
  void Fill(const std::string& name) const {
    std::ofstream out(folder_ + "/" + name, std::ios::binary);
    const std::string block(4096, 'f');
    while (out.write(block.data(), static_cast<std::streamsize>(block.size())) && out.flush()) {
    }
  }

 private:
  std::string folder_;
  bool mounted_ = false;
};

inline constexpr const char* kNoSmallDisk =
    "a 64 KiB tmpfs cannot be mounted here (needs root): the full-disk case is not run";

}  // namespace testing_support
