#pragma once
// One folder served by a real network file system over the loopback interface and mounted
// twice, so two "machines" each work through a mount of their own: an SSH server of ours on
// 127.0.0.1 (its own configuration, host key and a client key made here, on a free port, never
// the system's daemon) and two sshfs (FUSE) mounts of the folder. On such mounts a lock taken
// through one mount is not seen through the other, and each mount caches what it last saw of a
// file's size and of the folder for about a second: what classroom machines meet on a file
// server.
//
// `ready()` is false, with `why()` saying what is missing, where FUSE, sshd or sshfs are not
// available; the destructor unmounts and stops the server.

#include <chrono>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <fstream>
#include <string>
#include <thread>
#include <vector>

#include <arpa/inet.h>
#include <netinet/in.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

class LoopbackMount {
  public:
    // `shared` is the folder to serve; `work` a private folder for keys, configuration and the
    // two mount points.
    LoopbackMount(const std::string& shared, const std::string& work) : work_(work) {
        namespace fs = std::filesystem;
        if (!fs::exists("/dev/fuse")) {
            why_ = "no /dev/fuse: FUSE is missing on this machine";
            return;
        }
        for (const char* tool :
             {"/usr/sbin/sshd", "/usr/bin/sshfs", "/usr/bin/ssh-keygen", "/usr/bin/fusermount3"}) {
            if (!fs::exists(tool)) {
                why_ = std::string(tool) + " is missing (packages openssh-server, sshfs)";
                return;
            }
        }
        if (!run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                  work_ + "/host_key"}) ||
            !run({"/usr/bin/ssh-keygen", "-q", "-t", "ed25519", "-N", "", "-f",
                  work_ + "/client_key"})) {
            why_ = "ssh-keygen failed";
            return;
        }
        fs::copy_file(work_ + "/client_key.pub", work_ + "/authorized_keys");
        port_ = freePort();
        fs::create_directories("/run/sshd"); // the privilege separation folder sshd insists on
        std::ofstream(work_ + "/sshd_config")
            << "Port " << port_ << "\nListenAddress 127.0.0.1\nHostKey " << work_
            << "/host_key\nPidFile none\nAuthorizedKeysFile " << work_
            << "/authorized_keys\nPasswordAuthentication no\nKbdInteractiveAuthentication no\n"
               "UsePAM no\nPermitRootLogin prohibit-password\nStrictModes no\n"
               "Subsystem sftp internal-sftp\n";
        server_ = spawn({"/usr/sbin/sshd", "-D", "-e", "-f", work_ + "/sshd_config"},
                        work_ + "/sshd.log");
        if (server_ < 0 || !waitForPort()) {
            why_ = "sshd did not start (see " + work_ + "/sshd.log)";
            return;
        }
        for (int i = 0; i < 2; ++i) {
            const std::string point = work_ + "/mount" + std::to_string(i + 1);
            fs::create_directories(point);
            if (!run({"/usr/bin/sshfs", "-p", std::to_string(port_), "-o",
                      "IdentityFile=" + work_ + "/client_key", "-o", "StrictHostKeyChecking=no",
                      "-o", "UserKnownHostsFile=/dev/null", "-o", "BatchMode=yes", "-o",
                      "LogLevel=ERROR", "root@127.0.0.1:" + shared, point})) {
                why_ = "sshfs could not mount the folder";
                return;
            }
            mounts_.push_back(point);
        }
    }
    ~LoopbackMount() {
        for (const std::string& point : mounts_)
            run({"/usr/bin/fusermount3", "-u", "-z", point});
        if (server_ > 0) {
            ::kill(server_, SIGTERM);
            ::waitpid(server_, nullptr, 0);
        }
    }
    LoopbackMount(const LoopbackMount&) = delete;
    LoopbackMount& operator=(const LoopbackMount&) = delete;

    bool ready() const { return mounts_.size() == 2; }
    const std::string& why() const { return why_; }
    // The folder as the first or second machine sees it (0 or 1).
    const std::string& mount(int machine) const { return mounts_[size_t(machine)]; }
    // Cuts the connection of a machine's mount as a network that drops would: its sshfs client
    // is killed, and the mount answers every call with "not connected" from then on.
    bool dropConnection(int machine) const {
        bool dropped = false;
        for (const auto& entry : std::filesystem::directory_iterator("/proc")) {
            const std::string pid = entry.path().filename().string();
            if (pid.find_first_not_of("0123456789") != std::string::npos)
                continue;
            std::ifstream in(entry.path() / "cmdline", std::ios::binary);
            std::string line((std::istreambuf_iterator<char>(in)),
                             std::istreambuf_iterator<char>());
            std::vector<std::string> words;
            for (size_t at = 0; at < line.size(); at = line.find('\0', at) + 1)
                words.emplace_back(line.c_str() + at);
            if (!words.empty() && words.front() == "/usr/bin/sshfs" &&
                words.back() == mounts_[size_t(machine)])
                dropped = ::kill(pid_t(std::stol(pid)), SIGKILL) == 0;
        }
        return dropped;
    }

  private:
    static pid_t spawn(const std::vector<std::string>& command, const std::string& output) {
        const pid_t pid = ::fork();
        if (pid == 0) {
            std::vector<char*> argv;
            for (const std::string& word : command)
                argv.push_back(const_cast<char*>(word.c_str()));
            argv.push_back(nullptr);
            if (std::freopen(output.c_str(), "w", stderr) == nullptr ||
                std::freopen("/dev/null", "w", stdout) == nullptr ||
                std::freopen("/dev/null", "r", stdin) == nullptr)
                ::_exit(127);
            ::execv(argv[0], argv.data());
            ::_exit(127);
        }
        return pid;
    }
    bool run(const std::vector<std::string>& command) const {
        const pid_t pid = spawn(command, work_ + "/last-command.log");
        int status = 0;
        return pid > 0 && ::waitpid(pid, &status, 0) == pid && WIFEXITED(status) &&
               WEXITSTATUS(status) == 0;
    }
    static int freePort() {
        const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
        sockaddr_in address{};
        address.sin_family = AF_INET;
        address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
        socklen_t size = sizeof address;
        int port = 0;
        if (::bind(fd, reinterpret_cast<sockaddr*>(&address), size) == 0 &&
            ::getsockname(fd, reinterpret_cast<sockaddr*>(&address), &size) == 0)
            port = ntohs(address.sin_port);
        ::close(fd);
        return port;
    }
    // The server takes a moment to listen; it has ten seconds before it counts as failed.
    bool waitForPort() const {
        for (int tries = 0; tries < 200; ++tries) {
            const int fd = ::socket(AF_INET, SOCK_STREAM | SOCK_CLOEXEC, 0);
            sockaddr_in address{};
            address.sin_family = AF_INET;
            address.sin_port = htons(uint16_t(port_));
            address.sin_addr.s_addr = htonl(INADDR_LOOPBACK);
            const bool up =
                ::connect(fd, reinterpret_cast<sockaddr*>(&address), sizeof address) == 0;
            ::close(fd);
            if (up)
                return true;
            if (::waitpid(server_, nullptr, WNOHANG) == server_)
                return false;
            std::this_thread::sleep_for(std::chrono::milliseconds(50));
        }
        return false;
    }

    std::string work_;
    std::string why_;
    int port_ = 0;
    pid_t server_ = -1;
    std::vector<std::string> mounts_;
};
