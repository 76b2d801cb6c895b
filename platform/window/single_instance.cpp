// One running program per user and device folder: the first process with a
// top-level window serves its windows on a Unix-domain socket in the runtime
// folder, so that another instance's FindWindowW finds them and
// SetForegroundWindow raises them. The socket's name carries the user and a
// hash of the device folder, so that devices with folders of their own (tests
// running in parallel) never meet.
// Requests are one line each, answered with one line:
//   "find <class or -> <title or ->" (UTF-8, '\t'-separated) -> handle in hex, 0 for none
//   "is <handle>" -> 1 or 0;  "raise <handle>" -> 1 or 0 (activating a window
//   also brings the windows it owns forward)
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstdlib>
#include <cstring>
#include <mutex>
#include <optional>
#include <sstream>
#include <string>
#include <thread>
#include <utility>

#include "platform/base/paths.h"
#include "platform/base/text.h"
#include "platform/display/display.h"
#include "platform/window/internal.h"

namespace device::window {
namespace {

constexpr UINT_PTR kRemoteTag = UINT_PTR{1} << 48;
constexpr int kTimeoutSeconds = 2;

class Socket {
public:
    Socket() : fd_(::socket(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0)) {}
    explicit Socket(int fd) : fd_(fd) {}
    Socket(Socket&& other) noexcept : fd_(std::exchange(other.fd_, -1)) {}
    Socket(const Socket&) = delete;
    Socket& operator=(const Socket&) = delete;
    ~Socket() {
        if (fd_ >= 0) ::close(fd_);
    }
    int fd() const { return fd_; }
    bool valid() const { return fd_ >= 0; }

private:
    int fd_;
};

struct RemoteState {
    std::mutex lock;
    std::vector<UINT_PTR> handles;  // the other instance's handle values
    std::string servedPath;         // the socket this process serves, if any
};

RemoteState& Remote() {
    static RemoteState state;
    return state;
}

sockaddr_un AddressOf(const std::string& path) {
    sockaddr_un address{};
    address.sun_family = AF_UNIX;
    std::strncpy(address.sun_path, path.c_str(), sizeof(address.sun_path) - 1);
    return address;
}

bool SameUser(int fd) {
    ucred peer{};
    socklen_t size = sizeof peer;
    return ::getsockopt(fd, SOL_SOCKET, SO_PEERCRED, &peer, &size) == 0 && peer.uid == ::getuid();
}

void SetTimeouts(int fd) {
    timeval timeout{kTimeoutSeconds, 0};
    ::setsockopt(fd, SOL_SOCKET, SO_RCVTIMEO, &timeout, sizeof timeout);
    ::setsockopt(fd, SOL_SOCKET, SO_SNDTIMEO, &timeout, sizeof timeout);
}

bool SendLine(int fd, const std::string& line) {
    const std::string data = line + "\n";
    return ::send(fd, data.data(), data.size(), MSG_NOSIGNAL) == static_cast<ssize_t>(data.size());
}

std::string ReceiveLine(int fd) {
    std::string line;
    char c;
    while (line.size() < 4096 && ::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
    return line;
}

// The next field of a "find" request: the text after "=", none for "-" (or a
// missing field).
std::optional<std::u16string> NameField(std::istream& in) {
    std::string field;
    std::getline(in, field, '\t');
    if (!field.starts_with("=")) return std::nullopt;
    return FromUtf8(field.substr(1));
}

// The server's answer to one request line.
std::string Answer(const std::string& request) {
    std::istringstream in(request);
    std::string verb;
    std::getline(in, verb, '\t');
    if (verb == "find") {
        const std::optional<std::u16string> className = NameField(in);
        const std::optional<std::u16string> title = NameField(in);
        HWND found = FindLocalWindow(className ? className->c_str() : nullptr,
                                     title ? title->c_str() : nullptr);
        std::ostringstream out;
        out << std::hex << reinterpret_cast<UINT_PTR>(found);
        return out.str();
    }
    UINT_PTR value = 0;
    in >> std::hex >> value;
    HWND window = reinterpret_cast<HWND>(value);
    if (!value || !IsWindow(window)) return "0";
    if (verb == "raise") {
        RaisePresenter();
        RunOnThread(GetWindowThreadProcessId(window, nullptr), [window] { Activate(window); });
    }
    return "1";
}

void Listen(int listener) {
    for (;;) {
        Socket connection(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection.valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (!SameUser(connection.fd())) continue;
        SetTimeouts(connection.fd());
        SendLine(connection.fd(), Answer(ReceiveLine(connection.fd())));
    }
}

// Connects to the serving instance; invalid when none runs.
Socket Connect(const std::string& path) {
    Socket socket;
    const sockaddr_un address = AddressOf(path);
    if (!socket.valid() ||
        ::connect(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) != 0)
        return Socket(-1);
    if (!SameUser(socket.fd())) return Socket(-1);
    SetTimeouts(socket.fd());
    return socket;
}

std::string Ask(const std::string& request) {
    const std::string path = SocketPath();
    {
        std::lock_guard guard(Remote().lock);
        if (Remote().servedPath == path) return {};  // this process is the one serving
    }
    Socket socket = Connect(path);
    if (!socket.valid() || !SendLine(socket.fd(), request)) return {};
    return ReceiveLine(socket.fd());
}

// Binds the socket, replacing a stale one that no process listens on.
bool Bind(const Socket& socket, const std::string& path) {
    const sockaddr_un address = AddressOf(path);
    auto bind = [&] {
        return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) ==
               0;
    };
    if (bind()) return true;
    if (errno != EADDRINUSE) return false;
    Socket probe;
    if (::connect(probe.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0 ||
        errno != ECONNREFUSED)
        return false;  // another instance serves
    ::unlink(path.c_str());
    return bind();
}

void RemoveServedSocket() {
    std::lock_guard guard(Remote().lock);
    if (!Remote().servedPath.empty()) ::unlink(Remote().servedPath.c_str());
}

std::string WithoutTabs(LPCWSTR text) {
    std::string utf8 = ToUtf8(text);
    std::erase(utf8, '\t');
    std::erase(utf8, '\n');
    return utf8;
}

std::string HandleText(UINT_PTR value) {
    std::ostringstream out;
    out << std::hex << value;
    return out.str();
}

}  // namespace

std::string SocketPath() {
    std::ostringstream name;
    name << "pellucan-" << ::getuid() << "-" << std::hex
         << std::hash<std::string>{}(DeviceFolder().string()) << ".socket";
    return (RuntimeFolder() / name.str()).string();
}

void ServeTopLevelWindows() {
    static std::once_flag served;
    std::call_once(served, [] {
        const std::string path = SocketPath();
        auto listener = std::make_shared<Socket>();
        if (!listener->valid() || !Bind(*listener, path)) return;
        ::chmod(path.c_str(), 0600);
        if (::listen(listener->fd(), 8) != 0) return;
        {
            std::lock_guard guard(Remote().lock);
            Remote().servedPath = path;
        }
        std::atexit(RemoveServedSocket);
        std::thread([listener] { Listen(listener->fd()); }).detach();
    });
}

HWND FindRemoteWindow(LPCWSTR className, LPCWSTR windowName) {
    std::string request = "find\t";
    request += className ? "=" + WithoutTabs(className) : "-";
    request += "\t";
    request += windowName ? "=" + WithoutTabs(windowName) : "-";
    const UINT_PTR value = std::strtoull(Ask(request).c_str(), nullptr, 16);
    if (!value) return nullptr;
    std::lock_guard guard(Remote().lock);
    auto& handles = Remote().handles;
    auto known = std::find(handles.begin(), handles.end(), value);
    if (known == handles.end()) known = handles.insert(handles.end(), value);
    return reinterpret_cast<HWND>(kRemoteTag |
                                  (static_cast<UINT_PTR>(known - handles.begin()) << 2));
}

std::optional<UINT_PTR> RemoteValue(HWND window) {
    const auto bits = reinterpret_cast<UINT_PTR>(window);
    if (!(bits & kRemoteTag) || (bits & 3)) return std::nullopt;
    const std::size_t index = (bits & ~kRemoteTag) >> 2;
    std::lock_guard guard(Remote().lock);
    if (index >= Remote().handles.size()) return std::nullopt;
    return Remote().handles[index];
}

bool IsRemoteWindow(HWND window) {
    auto value = RemoteValue(window);
    return value && Ask("is\t" + HandleText(*value)) == "1";
}

bool RaiseRemoteWindow(HWND window) {
    auto value = RemoteValue(window);
    return value && Ask("raise\t" + HandleText(*value)) == "1";
}

}  // namespace device::window
