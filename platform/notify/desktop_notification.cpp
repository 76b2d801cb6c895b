#include "platform/notify/desktop_notification.h"

#include <gio/gio.h>
#include <glib-unix.h>
#include <sys/eventfd.h>
#include <unistd.h>

#include <cstdio>
#include <cstdlib>
#include <deque>
#include <filesystem>
#include <optional>

#include "platform/base/text.h"
#include "platform/notify/bubble.h"

namespace device::notify {
namespace {

constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr guint32 kClosedByUser = 2;  // NotificationClosed's reason

// A session bus named by the environment, or the user's bus in the runtime
// folder (where the session's service manager keeps it).
bool SessionBusExists() {
    if (std::getenv("DBUS_SESSION_BUS_ADDRESS")) return true;
    const char* runtime = std::getenv("XDG_RUNTIME_DIR");
    std::error_code error;
    return runtime && std::filesystem::is_socket(std::filesystem::path(runtime) / "bus", error);
}

// The text with the notification markup's special characters escaped, for a
// server that reads the body as markup.
std::string EscapedMarkup(std::string_view text) {
    std::string escaped;
    for (const char c : text) {
        if (c == '&')
            escaped += "&amp;";
        else if (c == '<')
            escaped += "&lt;";
        else if (c == '>')
            escaped += "&gt;";
        else
            escaped += c;
    }
    return escaped;
}

// Whether the notification service reads bodies as markup, as it announces.
bool ReadsBodyMarkup(GDBusConnection* connection) {
    GVariant* reply = g_dbus_connection_call_sync(
        connection, kService, kPath, kInterface, "GetCapabilities", nullptr, G_VARIANT_TYPE("(as)"),
        G_DBUS_CALL_FLAGS_NONE, 1000, nullptr, nullptr);
    if (!reply) return false;
    GVariantIter* capabilities = nullptr;
    g_variant_get(reply, "(as)", &capabilities);
    bool markup = false;
    const gchar* capability = nullptr;
    while (g_variant_iter_loop(capabilities, "&s", &capability))
        markup = markup || g_str_equal(capability, "body-markup");
    g_variant_iter_free(capabilities);
    g_variant_unref(reply);
    return markup;
}

}  // namespace

struct DesktopNotifier::Bus {
    Answered answered;
    GMainContext* context = g_main_context_new();
    GMainLoop* loop = g_main_loop_new(context, FALSE);
    GDBusConnection* connection = nullptr;  // null without a session bus
    bool connectionTried = false;           // the bus is looked for at the first reminder
    guint subscription = 0;
    std::mutex lock;         // guards the two maps: the bus thread and the callers meet here
    std::mutex pendingLock;  // guards pending
    std::deque<std::function<void(Bus&)>> pending;      // work for the bus thread, oldest first
    int wake = eventfd(0, EFD_CLOEXEC | EFD_NONBLOCK);  // tells the bus thread of pending work
    std::map<guint32, std::string> keyOf;
    std::map<std::string, guint32> idOf;

    ~Bus() {
        if (connection) {
            g_dbus_connection_signal_unsubscribe(connection, subscription);
            g_object_unref(connection);
        }
        g_main_loop_unref(loop);
        g_main_context_unref(context);
        if (wake >= 0) ::close(wake);
    }

    // On the bus thread. Without a session bus (a console, a test) the
    // reminders ring in the bubble alone; the bus is never autolaunched.
    void connect() {
        if (!SessionBusExists()) return;
        connection = g_bus_get_sync(G_BUS_TYPE_SESSION, nullptr, nullptr);
        if (!connection) return;
        subscription = g_dbus_connection_signal_subscribe(connection, kService, kInterface, nullptr,
                                                          kPath, nullptr, G_DBUS_SIGNAL_FLAGS_NONE,
                                                          &Bus::onSignal, this, nullptr);
    }

    static void onSignal(GDBusConnection*, const gchar*, const gchar*, const gchar*,
                         const gchar* signal, GVariant* parameters, gpointer data) {
        auto* bus = static_cast<Bus*>(data);
        guint32 id = 0;
        std::optional<DesktopAction> action;
        if (g_str_equal(signal, "ActionInvoked") &&
            g_variant_is_of_type(parameters, G_VARIANT_TYPE("(us)"))) {
            const gchar* name = nullptr;
            g_variant_get(parameters, "(u&s)", &id, &name);
            if (g_str_equal(name, "dismiss")) action = DesktopAction::kDismiss;
            if (g_str_equal(name, "snooze")) action = DesktopAction::kSnooze;
        } else if (g_str_equal(signal, "NotificationClosed") &&
                   g_variant_is_of_type(parameters, G_VARIANT_TYPE("(uu)"))) {
            guint32 reason = 0;
            g_variant_get(parameters, "(uu)", &id, &reason);
            if (reason == kClosedByUser) action = DesktopAction::kDismiss;
        }
        std::string key;
        {
            std::lock_guard guard(bus->lock);
            const auto found = bus->keyOf.find(id);
            if (found == bus->keyOf.end()) return;
            key = found->second;
            if (action || g_str_equal(signal, "NotificationClosed")) {
                bus->idOf.erase(key);
                bus->keyOf.erase(found);
            }
        }
        if (action) bus->answered(key, *action);
    }

    // Runs `work` on the bus thread, from any thread. The work goes through
    // a queue of ours and the bus thread is woken through an event file of
    // ours: every GLib object is then made and freed on the bus thread (GLib's
    // own hand-off between threads is invisible to the thread checkers).
    void invoke(std::function<void(Bus&)> work) {
        if (wake < 0) return;
        {
            std::lock_guard guard(pendingLock);
            pending.push_back(std::move(work));
        }
        eventfd_write(wake, 1);
    }

    // On the bus thread: every pending work, oldest first.
    static gboolean onWake(gint fd, GIOCondition, gpointer data) {
        auto* bus = static_cast<Bus*>(data);
        eventfd_t count = 0;
        eventfd_read(fd, &count);
        for (;;) {
            std::function<void(Bus&)> next;
            {
                std::lock_guard guard(bus->pendingLock);
                if (bus->pending.empty()) break;
                next = std::move(bus->pending.front());
                bus->pending.pop_front();
            }
            next(*bus);
        }
        return G_SOURCE_CONTINUE;
    }

    // The bus thread: the loop, until a work quits it.
    void run() {
        g_main_context_push_thread_default(context);
        GSource* woken = g_unix_fd_source_new(wake, G_IO_IN);
        g_source_set_callback(woken, G_SOURCE_FUNC(onWake), this, nullptr);
        g_source_attach(woken, context);
        g_main_loop_run(loop);
        // Replies still on their way are finished before the context goes.
        while (g_main_context_iteration(context, FALSE)) {
        }
        g_source_destroy(woken);
        g_source_unref(woken);
        g_main_context_pop_thread_default(context);
    }

    void notify(const std::string& key, const std::string& summary, const std::string& body) {
        if (!connectionTried) {
            connectionTried = true;
            connect();
        }
        if (!connection) return;
        GVariantBuilder actions;
        g_variant_builder_init(&actions, G_VARIANT_TYPE("as"));
        for (const char* text : {"dismiss", "Dismiss", "snooze", "Snooze"})
            g_variant_builder_add(&actions, "s", text);
        GVariantBuilder hints;
        g_variant_builder_init(&hints, G_VARIANT_TYPE("a{sv}"));
        g_variant_builder_add(&hints, "{sv}", "category",
                              g_variant_new_string("x-pellucan.reminder"));
        g_variant_builder_add(&hints, "{sv}", "urgency", g_variant_new_byte(2));
        // The subject and location are the user's text: never markup.
        const std::string shown = ReadsBodyMarkup(connection) ? EscapedMarkup(body) : body;
        auto* pending = new std::string(key);
        g_dbus_connection_call(connection, kService, kPath, kInterface, "Notify",
                               g_variant_new("(susssasa{sv}i)", "Pellucan", 0u, "appointment-soon",
                                             summary.c_str(), shown.c_str(), &actions, &hints, 0),
                               G_VARIANT_TYPE("(u)"), G_DBUS_CALL_FLAGS_NONE, -1, nullptr,
                               &Bus::onNotified, new std::pair<Bus*, std::string*>(this, pending));
    }

    static void onNotified(GObject* source, GAsyncResult* result, gpointer data) {
        auto* call = static_cast<std::pair<Bus*, std::string*>*>(data);
        std::unique_ptr<std::string> key(call->second);
        Bus* bus = call->first;
        delete call;
        GError* error = nullptr;
        GVariant* reply = g_dbus_connection_call_finish(G_DBUS_CONNECTION(source), result, &error);
        if (!reply) {
            std::fprintf(stderr, "pellucan: the desktop notification was not shown (%s)\n",
                         error ? error->message : "unknown");
            g_clear_error(&error);
            return;
        }
        guint32 id = 0;
        g_variant_get(reply, "(u)", &id);
        g_variant_unref(reply);
        std::lock_guard guard(bus->lock);
        bus->keyOf[id] = *key;
        bus->idOf[*key] = id;
    }

    void closeNotification(const std::string& key) {
        if (!connection) return;
        guint32 id = 0;
        {
            std::lock_guard guard(lock);
            const auto found = idOf.find(key);
            if (found == idOf.end()) return;
            id = found->second;
            keyOf.erase(id);
            idOf.erase(found);
        }
        g_dbus_connection_call(connection, kService, kPath, kInterface, "CloseNotification",
                               g_variant_new("(u)", id), nullptr, G_DBUS_CALL_FLAGS_NONE, -1,
                               nullptr, nullptr, nullptr);
    }
};

DesktopNotifier::DesktopNotifier(Answered answered) : bus_(std::make_shared<Bus>()) {
    bus_->answered = std::move(answered);
    // Without its event file the bus thread could never be woken: reminders
    // then ring in the bubble alone.
    if (bus_->wake >= 0) thread_ = std::jthread([bus = bus_] { bus->run(); });
}

DesktopNotifier::~DesktopNotifier() {
    if (!thread_.joinable()) return;
    // Quit from inside the loop: a quit before the loop runs would be lost.
    bus_->invoke([](Bus& bus) { g_main_loop_quit(bus.loop); });
    thread_.join();
}

void DesktopNotifier::show(const pim::Alarm& alarm, std::int64_t today) {
    std::string body = ToUtf8(TimeSpanText(alarm, today));
    if (!alarm.location.empty()) body += "\n" + ToUtf8(alarm.location);
    const std::string summary =
        alarm.subject.empty() ? std::string("(No subject)") : ToUtf8(alarm.subject);
    bus_->invoke([key = alarm.key(), summary, body](Bus& bus) { bus.notify(key, summary, body); });
}

void DesktopNotifier::close(const std::string& key) {
    bus_->invoke([key](Bus& bus) { bus.closeNotification(key); });
}

}  // namespace device::notify
