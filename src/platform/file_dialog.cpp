#include "platform/file_dialog.hpp"

#include <cerrno>
#include <fcntl.h>
#include <mutex>
#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>
#include <utility>

extern char** environ;

namespace pos::platform {
namespace {

// Closes the descriptors it owns on every way out.
class Descriptor {
 public:
  explicit Descriptor(int fd = -1) : fd_(fd) {}
  Descriptor(const Descriptor&) = delete;
  Descriptor& operator=(const Descriptor&) = delete;
  ~Descriptor() { reset(); }
  int get() const { return fd_; }
  void reset() {
    if (fd_ >= 0) ::close(std::exchange(fd_, -1));
  }

 private:
  int fd_;
};

class SpawnActions {
 public:
  SpawnActions() { ok_ = ::posix_spawn_file_actions_init(&actions_) == 0; }
  SpawnActions(const SpawnActions&) = delete;
  SpawnActions& operator=(const SpawnActions&) = delete;
  ~SpawnActions() {
    if (ok_) ::posix_spawn_file_actions_destroy(&actions_);
  }
  bool ok() const { return ok_; }
  posix_spawn_file_actions_t* get() { return &actions_; }

 private:
  posix_spawn_file_actions_t actions_{};
  bool ok_ = false;
};

// Waits for the child, retrying on signals; -1 when its status is lost.
int wait_exit_status(pid_t child) {
  int status = 0;
  while (::waitpid(child, &status, 0) < 0) {
    if (errno != EINTR) return -1;
  }
  return WIFEXITED(status) ? WEXITSTATUS(status) : -1;
}

std::mutex& dialog_mutex() {
  static std::mutex mutex;
  return mutex;
}

FileDialog& installed_dialog() {
  static FileDialog dialog;
  return dialog;
}

}  // namespace

std::vector<std::string> zenity_file_dialog_arguments(const FileDialogRequest& request) {
  std::string patterns;
  for (const std::string& extension : request.extensions) {
    if (!patterns.empty()) patterns += ' ';
    patterns += "*." + extension;
  }
  return {"zenity", "--file-selection", "--title=" + request.title,
          "--file-filter=" + request.filter_name + " | " + patterns};
}

std::optional<std::filesystem::path> zenity_file_dialog(const FileDialogRequest& request) {
  int ends[2];
  if (::pipe2(ends, O_CLOEXEC) != 0) return std::nullopt;
  Descriptor read_end(ends[0]);
  Descriptor write_end(ends[1]);

  SpawnActions actions;
  if (!actions.ok()) return std::nullopt;
  // The child sees the pipe as its standard output and nothing else of ours:
  // every other descriptor of this process is close-on-exec.
  if (::posix_spawn_file_actions_adddup2(actions.get(), write_end.get(), STDOUT_FILENO) != 0 ||
      ::posix_spawn_file_actions_addopen(actions.get(), STDIN_FILENO, "/dev/null", O_RDONLY, 0) != 0) {
    return std::nullopt;
  }

  std::vector<std::string> arguments = zenity_file_dialog_arguments(request);
  std::vector<char*> argv;
  for (std::string& argument : arguments) argv.push_back(argument.data());
  argv.push_back(nullptr);

  pid_t child = 0;
  if (::posix_spawnp(&child, argv[0], actions.get(), nullptr, argv.data(), environ) != 0) return std::nullopt;
  write_end.reset();

  std::string output;
  char buffer[4096];
  for (;;) {
    const ssize_t got = ::read(read_end.get(), buffer, sizeof buffer);
    if (got > 0) {
      output.append(buffer, static_cast<std::size_t>(got));
    } else if (got == 0 || errno != EINTR) {
      break;
    }
  }
  read_end.reset();
  if (wait_exit_status(child) != 0) return std::nullopt;

  if (output.ends_with('\n')) output.pop_back();
  if (output.empty()) return std::nullopt;
  return std::filesystem::path(output);
}

FileDialog current_file_dialog() {
  std::lock_guard lock(dialog_mutex());
  if (installed_dialog()) return installed_dialog();
  return zenity_file_dialog;
}

FileDialog replace_file_dialog(FileDialog dialog) {
  std::lock_guard lock(dialog_mutex());
  return std::exchange(installed_dialog(), std::move(dialog));
}

}  // namespace pos::platform
