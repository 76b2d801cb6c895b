// One running program per user and device folder. The first process that
// looks for another instance's window or makes a top-level window claims the
// instance: it takes an exclusive lock on a file inside the device folder
// (held until the process ends, however it ends, so a crash never leaves a
// stale claim; the same file however the folder is spelt) and, in the same
// step, serves its windows on a Unix-domain socket, whose path it writes
// into the lock file, so that another instance's FindWindowW finds them and
// SetForegroundWindow raises them. The socket lives in a folder only the
// user can enter: the runtime folder, or a private folder of the user's when
// that cannot be used; its name carries the user and a hash of the device
// folder's real path, so that devices with folders of their own (tests
// running in parallel) never meet. A process that finds the claim taken but
// cannot reach its holder makes no top-level window: it says so and the
// program ends, rather than run a second time on the same folder.
// Requests are one line each, answered with one line:
//   "find <class or -> <title or ->" (UTF-8, '\t'-separated) -> handle in hex, 0 for none
//   "is <handle>" -> 1 or 0;  "raise <handle>" -> 1 or 0 (activating a window
//   also brings the windows it owns forward)
//   "open <path>" -> once the file (an absolute path) is imported as a dropped
//   one: 1 or 0 (imported or not) and the import's lines, each after a tab
#include <fcntl.h>
#include <poll.h>
#include <sys/file.h>
#include <sys/socket.h>
#include <sys/stat.h>
#include <sys/un.h>
#include <unistd.h>

#include <algorithm>
#include <atomic>
#include <cerrno>
#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <cstring>
#include <filesystem>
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
#include "platform/window/window_device.h"

namespace device::window {
namespace {

constexpr UINT_PTR kRemoteTag = UINT_PTR{1} << 48;
constexpr int kTimeoutSeconds = 2;
// How long a starting instance may take from its claim to its first window,
// and how long another one waits for its socket to answer.
constexpr auto kStartAllowance = std::chrono::seconds(2);
constexpr std::size_t kSocketPathLimit = sizeof(sockaddr_un::sun_path);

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

enum class Role { Unclaimed, Serving, Secondary };

struct RemoteState {
    std::mutex lock;
    std::condition_variable windowMade;  // a top-level window was made
    bool madeTopLevelWindow = false;
    Role role = Role::Unclaimed;
    std::vector<UINT_PTR> handles;  // the other instance's handle values
    std::string servedPath;         // the socket this process serves, if any
    int lockFd = -1;                // the claim, while this process holds it
};

RemoteState& Remote() {
    static RemoteState state;
    return state;
}

Role ClaimInstance();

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

constexpr std::size_t kRequestLimit = 4096;
constexpr std::size_t kAnswerLimit = std::size_t{1} << 20;  // an import's lines

std::string ReceiveLine(int fd, std::size_t limit = kRequestLimit) {
    std::string line;
    char c;
    while (line.size() < limit && ::recv(fd, &c, 1, 0) == 1 && c != '\n') line += c;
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

// A request that arrives between this instance's claim and its first window
// waits for the window, so that an instance started at the same moment finds
// it instead of starting too.
void WaitForFirstWindow() {
    std::unique_lock guard(Remote().lock);
    Remote().windowMade.wait_for(guard, kStartAllowance,
                                 [] { return Remote().madeTopLevelWindow; });
}

// The server's answer to one request line.
std::string Answer(const std::string& request) {
    std::istringstream in(request);
    std::string verb;
    std::getline(in, verb, '\t');
    if (verb == "find") {
        const std::optional<std::u16string> className = NameField(in);
        const std::optional<std::u16string> title = NameField(in);
        WaitForFirstWindow();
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

std::string FileName(const std::string& path) {
    return std::filesystem::path(path).filename().string();
}

// "1" or "0" and the answer's lines, each after a tab.
std::string AnswerLine(const DropAnswer& answer) {
    std::string line = answer.imported ? "1" : "0";
    std::istringstream lines(answer.text);
    for (std::string text; std::getline(lines, text);) {
        std::replace(text.begin(), text.end(), '\t', ' ');
        line += "\t" + text;
    }
    return line;
}

DropAnswer FromAnswerLine(const std::string& line) {
    DropAnswer answer{line.starts_with("1\t"), {}};
    std::istringstream fields(line.substr(std::min<std::size_t>(line.size(), 2)));
    for (std::string text; std::getline(fields, text, '\t');) answer.text += text + "\n";
    return answer;
}

// A file handed over by another start is imported as a dropped one; the
// connection stays open until the import answers on it, however long that
// takes (the import may ask the user first), while requests from other
// starts are served on.
void ImportHandedFile(const std::string& path, const std::shared_ptr<Socket>& connection) {
    if (!path.starts_with('/')) {
        SendLine(
            connection->fd(),
            AnswerLine({false, FileName(path) + " was not imported: its path is not absolute"}));
        return;
    }
    InputEvent drop{InputKind::DropFile};
    drop.path = path;
    drop.answer = [connection](const DropAnswer& answer) {
        SendLine(connection->fd(), AnswerLine(answer));
    };
    PostInput(std::move(drop));
}

void Listen(int listener) {
    for (;;) {
        auto connection =
            std::make_shared<Socket>(::accept4(listener, nullptr, nullptr, SOCK_CLOEXEC));
        if (!connection->valid()) {
            if (errno == EINTR || errno == ECONNABORTED) continue;
            return;
        }
        if (!SameUser(connection->fd())) continue;
        SetTimeouts(connection->fd());
        const std::string request = ReceiveLine(connection->fd());
        if (request.starts_with("open\t"))
            ImportHandedFile(request.substr(5), connection);
        else
            SendLine(connection->fd(), Answer(request));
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

std::string LockPath() { return (DeviceFolder() / "instance.lock").string(); }

// The socket the claim's holder serves, as it wrote it into the lock file
// (it may have been started with another runtime folder); this process's
// own socket path before the holder has written it.
std::string ClaimantSocketPath() {
    const int fd = ::open(LockPath().c_str(), O_RDONLY | O_CLOEXEC | O_NOFOLLOW);
    if (fd < 0) return SocketPath();
    char text[kSocketPathLimit] = {};
    const ssize_t length = ::pread(fd, text, sizeof text - 1, 0);
    ::close(fd);
    return length > 0 && text[0] == '/' ? std::string(text, static_cast<std::size_t>(length))
                                        : SocketPath();
}

// Connects to the instance that holds the claim; it may still be between
// its claim and its listening, so a refused connection is tried again.
Socket ConnectToClaimant() {
    const auto deadline = std::chrono::steady_clock::now() + kStartAllowance;
    for (;;) {
        Socket socket = Connect(ClaimantSocketPath());
        if (socket.valid() || std::chrono::steady_clock::now() >= deadline) return socket;
        std::this_thread::sleep_for(std::chrono::milliseconds(10));
    }
}

std::string Ask(const std::string& request) {
    if (ClaimInstance() != Role::Secondary) return {};  // this process is the instance
    Socket socket = ConnectToClaimant();
    if (!socket.valid() || !SendLine(socket.fd(), request)) return {};
    return ReceiveLine(socket.fd());
}

// Waits until the socket has something to read (its answer, or its end);
// false when this process is asked to close first (its signals come as a
// Close event, which nothing else takes while it waits).
bool AwaitAnswer(int fd) {
    pollfd waiting{fd, POLLIN, 0};
    while (!CloseAsked()) {
        const int ready = ::poll(&waiting, 1, 100);
        if (ready > 0) return true;
        if (ready < 0 && errno != EINTR) return false;
    }
    return false;
}

// Hands the file to the running instance and waits for the import's answer.
DropAnswer HandOn(const std::string& path) {
    const std::string name = FileName(path);
    if (path.find_first_of("\t\n") != std::string::npos)
        return {false, name + " was not imported: its path holds a tab or a line break"};
    Socket socket = ClaimInstance() == Role::Secondary ? ConnectToClaimant() : Socket(-1);
    if (!socket.valid() || !SendLine(socket.fd(), "open\t" + path))
        return {false, name + " was not imported: the running Pellucan does not answer"};
    if (!AwaitAnswer(socket.fd()))
        return {false, name + " was handed to the running Pellucan, which did not answer yet"};
    const std::string line = ReceiveLine(socket.fd(), kAnswerLimit);
    if (line.empty()) return {false, name + " was not imported: the running Pellucan ended first"};
    return FromAnswerLine(line);
}

// Binds the socket in place of whatever a former claimant left there: only
// the lock's holder gets here, so nobody else serves on it.
bool Bind(const Socket& socket, const std::string& path) {
    struct stat existing {};
    if (::lstat(path.c_str(), &existing) == 0 &&
        (S_ISSOCK(existing.st_mode) || S_ISLNK(existing.st_mode)))
        ::unlink(path.c_str());
    const sockaddr_un address = AddressOf(path);
    return ::bind(socket.fd(), reinterpret_cast<const sockaddr*>(&address), sizeof address) == 0;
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

// The device folder's real path: the same however it is spelt.
std::string RealDeviceFolder() {
    std::error_code error;
    const std::filesystem::path real = std::filesystem::canonical(DeviceFolder(), error);
    return error ? std::filesystem::absolute(DeviceFolder(), error).string() : real.string();
}

std::string InstanceFileName(const char* extension) {
    std::ostringstream name;
    name << "pellucan-" << ::getuid() << "-" << std::hex
         << std::hash<std::string>{}(RealDeviceFolder()) << extension;
    return name.str();
}

// Why the folder cannot hold the instance's socket, or nothing when it can:
// it must be a folder of this user's that no one else may enter, with room
// for the socket's name.
std::optional<std::string> UnusableFolder(const std::filesystem::path& folder) {
    struct stat status {};
    if (folder.empty()) return "it is not set";
    if (::stat(folder.c_str(), &status) != 0) return std::strerror(errno);
    if (!S_ISDIR(status.st_mode)) return "it is not a folder";
    if (status.st_uid != ::getuid()) return "it belongs to another user";
    if (status.st_mode & (S_IRWXG | S_IRWXO)) return "others may enter it";
    if (::access(folder.c_str(), W_OK | X_OK) != 0) return "it is not writable";
    const std::filesystem::path socket = folder / InstanceFileName(".socket");
    if (socket.string().size() >= kSocketPathLimit) return "its path is too long for a socket";
    if (::lstat(socket.c_str(), &status) == 0 && !S_ISSOCK(status.st_mode) &&
        !S_ISLNK(status.st_mode))
        return "something that is no socket stands at the socket's place";
    return std::nullopt;
}

// A private folder of the user's in the temporary folder, made when missing.
std::filesystem::path PrivateFolder(const std::filesystem::path& parent) {
    const std::filesystem::path folder = parent / ("pellucan-" + std::to_string(::getuid()));
    ::mkdir(folder.c_str(), 0700);
    return folder;
}

// The runtime folder when it can be used, else a private folder of the
// user's, which serves as well (so nothing is said); only when there is none
// either is the trouble said on standard error.
std::filesystem::path ChooseInstanceFolder() {
    const std::filesystem::path runtime = RuntimeFolder();
    const std::optional<std::string> problem = UnusableFolder(runtime);
    if (!problem) return runtime;
    std::error_code error;
    for (const std::filesystem::path& parent :
         {std::filesystem::temp_directory_path(error), std::filesystem::path("/tmp")}) {
        const std::filesystem::path folder = PrivateFolder(parent);
        if (!UnusableFolder(folder)) return folder;
    }
    std::fprintf(stderr, "pellucan: no private folder can hold the instance socket (%s: %s)\n",
                 runtime.c_str(), problem->c_str());
    return runtime;
}

std::filesystem::path InstanceFolder() {
    static const std::filesystem::path folder = ChooseInstanceFolder();
    return folder;
}

// Takes the instance's lock; true when this process holds it (or no lock
// can be had at all, when it runs alone rather than not at all).
bool TakeInstanceLock() {
    const std::string path = LockPath();
    const int fd = ::open(path.c_str(), O_RDWR | O_CREAT | O_CLOEXEC | O_NOFOLLOW, 0600);
    if (fd < 0) {
        std::fprintf(stderr, "pellucan: cannot open the instance lock %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return true;
    }
    if (::flock(fd, LOCK_EX | LOCK_NB) == 0) {
        Remote().lockFd = fd;  // kept open: the lock lasts
        return true;
    }
    ::close(fd);
    return false;
}

// Tells the other instances where this one serves: in the lock file.
void AnnounceSocket(const std::string& path) {
    const int fd = Remote().lockFd;
    if (fd < 0) return;
    if (::ftruncate(fd, 0) != 0 ||
        ::pwrite(fd, path.data(), path.size(), 0) != static_cast<ssize_t>(path.size()))
        std::fprintf(stderr, "pellucan: cannot write the instance lock %s: %s\n",
                     LockPath().c_str(), std::strerror(errno));
}

// Starts serving on the instance's socket; only the lock's holder calls it.
void Serve() {
    const std::string path = SocketPath();
    auto listener = std::make_shared<Socket>();
    if (!listener->valid() || !Bind(*listener, path) || ::chmod(path.c_str(), 0600) != 0 ||
        ::listen(listener->fd(), 8) != 0) {
        std::fprintf(stderr, "pellucan: cannot serve the instance socket %s: %s\n", path.c_str(),
                     std::strerror(errno));
        return;
    }
    {
        std::lock_guard guard(Remote().lock);
        Remote().servedPath = path;
    }
    AnnounceSocket(path);
    std::atexit(RemoveServedSocket);
    std::thread([listener] { Listen(listener->fd()); }).detach();
}

// Claims the instance for this process, or finds that another holds it: one
// step, before this process makes any window.
Role ClaimInstance() {
    static std::once_flag claimed;
    std::call_once(claimed, [] {
        const bool holder = TakeInstanceLock();
        if (holder) Serve();
        std::lock_guard guard(Remote().lock);
        Remote().role = holder ? Role::Serving : Role::Secondary;
    });
    std::lock_guard guard(Remote().lock);
    return Remote().role;
}

}  // namespace

std::string SocketPath() {
    static const std::string path = (InstanceFolder() / InstanceFileName(".socket")).string();
    return path;
}

bool MayMakeTopLevelWindows() {
    if (ClaimInstance() != Role::Secondary) return true;
    static std::once_flag said;
    std::call_once(said, [] {
        std::fprintf(stderr,
                     "pellucan: another instance runs on %s but does not answer; this one does "
                     "not start\n",
                     RealDeviceFolder().c_str());
    });
    return false;
}

void ServeTopLevelWindows() {
    ClaimInstance();
    {
        std::lock_guard guard(Remote().lock);
        Remote().madeTopLevelWindow = true;
    }
    Remote().windowMade.notify_all();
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

// Hands the files this device was started with to the running instance, one
// after the other, each answered as it is imported there.
void HandOnFilesOpenedAtStart() {
    const std::vector<std::string> paths = TakeFilesOpenedAtStart();
    for (std::size_t place = 0; place < paths.size(); ++place)
        AnswerFileGivenAtStart(place, HandOn(paths[place]));
}

// The window comes forward first, so that a question an import asks shows
// in front.
bool RaiseRemoteWindow(HWND window) {
    auto value = RemoteValue(window);
    if (!value) return false;
    const bool raised = Ask("raise\t" + HandleText(*value)) == "1";
    HandOnFilesOpenedAtStart();
    return raised;
}

}  // namespace device::window

namespace device {

bool InstanceIsRunning() { return window::Connect(window::ClaimantSocketPath()).valid(); }

}  // namespace device
