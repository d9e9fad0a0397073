#pragma once
// Runs part of a test in a forked child, for conditions the test account cannot meet itself:
// tests run as root, whom folder permissions do not stop, so the child can drop to the
// unprivileged account "nobody" (uid and gid 65534) or to another unused uid; and a file size
// limit (RLIMIT_FSIZE, with SIGXFSZ ignored) makes every write past it fail as on a full disc. The
// child answers with a short text of what it saw, which the parent compares; gtest assertions
// cannot cross the fork.
//
//     std::string seen = runInChild({.asNobody = true}, [&] { return std::string("..."); });

#include <functional>
#include <string>

#include <csignal>
#include <grp.h>
#include <sys/resource.h>
#include <sys/stat.h>
#include <sys/wait.h>
#include <unistd.h>

struct ChildConditions {
    bool asNobody = false;
    long long maxFileBytes = -1; // -1: no limit of ours
    // Another account than "nobody": a uid no account uses, with its own group and, when not 0,
    // one more group it belongs to (a shared folder's group).
    uid_t asUser = 0;
    gid_t alsoInGroup = 0;
    int umask = -1; // -1: the one inherited
    // Under a file size limit SIGXFSZ is ignored unless the program's own handling is what
    // the test looks at.
    bool leaveFileSizeSignal = false;
};

constexpr uid_t kNobody = 65534;

// Only root can become "nobody"; tests that need it skip elsewhere.
inline bool canActAsNobody() {
    return ::geteuid() == 0;
}

inline std::string runInChild(const ChildConditions& conditions,
                              const std::function<std::string()>& body) {
    int pipeFds[2];
    if (::pipe(pipeFds) != 0)
        return "no pipe";
    const pid_t pid = ::fork();
    if (pid < 0)
        return "no fork";
    if (pid == 0) {
        ::close(pipeFds[0]);
        std::string seen;
        if (conditions.umask >= 0)
            ::umask(mode_t(conditions.umask));
        if (conditions.maxFileBytes >= 0) {
            if (!conditions.leaveFileSizeSignal)
                std::signal(SIGXFSZ, SIG_IGN);
            const rlimit limit{rlim_t(conditions.maxFileBytes), rlim_t(conditions.maxFileBytes)};
            if (::setrlimit(RLIMIT_FSIZE, &limit) != 0)
                seen = "setrlimit failed";
        }
        const uid_t user = conditions.asNobody ? kNobody : conditions.asUser;
        const gid_t extra = conditions.alsoInGroup;
        if (seen.empty() && user != 0 &&
            (::setgroups(extra != 0 ? 1 : 0, &extra) != 0 || ::setresgid(user, user, user) != 0 ||
             ::setresuid(user, user, user) != 0))
            seen = "cannot become uid " + std::to_string(user);
        if (seen.empty())
            seen = body();
        for (size_t done = 0; done < seen.size();) {
            const ssize_t n = ::write(pipeFds[1], seen.data() + done, seen.size() - done);
            if (n <= 0)
                break;
            done += size_t(n);
        }
        ::_exit(0);
    }
    ::close(pipeFds[1]);
    std::string seen;
    char buffer[256];
    for (ssize_t n; (n = ::read(pipeFds[0], buffer, sizeof buffer)) > 0;)
        seen.append(buffer, size_t(n));
    ::close(pipeFds[0]);
    int status = 0;
    ::waitpid(pid, &status, 0);
    if (!WIFEXITED(status))
        return "child died: " + seen;
    return seen;
}
