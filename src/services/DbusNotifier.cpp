/*
 * Shows and closes desktop notifications through the D-Bus notification service, with the log as
 * the fallback. MakeDesktopNotifier decides once whether a service is used, and SessionNotifier
 * then tries it on each Show before turning to the log. Show and Close of the D-Bus side both go
 * through Connect first, so the connection is made on demand and made again after Show has dropped
 * a dead one. Failures are kept as text in error_, which SessionNotifier puts into its warning.
 */
#include "services/DbusNotifier.h"

#include <dbus/dbus.h>

#include <cstdlib>

#include "engine/Log.h"

namespace {
constexpr const char* kService = "org.freedesktop.Notifications";
constexpr const char* kPath = "/org/freedesktop/Notifications";
constexpr const char* kInterface = "org.freedesktop.Notifications";
constexpr int kTimeoutMs = 2000;
}  // namespace

// Owns one private connection. libdbus wants such a connection closed before its last reference is
// dropped, so the order of the two calls matters.
struct DbusNotifier::Connection {
  DBusConnection* bus = nullptr;
  ~Connection() {
    if (bus) {
      dbus_connection_close(bus);
      dbus_connection_unref(bus);
    }
  }
};

DbusNotifier::DbusNotifier(std::string address) : address_(std::move(address)) { dbus_threads_init_default(); }

DbusNotifier::~DbusNotifier() = default;

bool DbusNotifier::Connect() {
  if (connection_) return true;
  if (address_.empty()) {
    error_ = "no session bus";
    return false;
  }
  DBusError err;
  dbus_error_init(&err);
  // A private connection: closed and freed with this object, and never the
  // one the window library shares.
  DBusConnection* bus = dbus_connection_open_private(address_.c_str(), &err);
  // A connection opened by address is not yet known to the bus; registering gives it its name
  // there, and without that the method calls below would not be served.
  if (bus && !dbus_bus_register(bus, &err)) {
    dbus_connection_close(bus);
    dbus_connection_unref(bus);
    bus = nullptr;
  }
  if (!bus) {
    error_ = dbus_error_is_set(&err) ? err.message : "cannot connect to the session bus";
    dbus_error_free(&err);
    return false;
  }
  // With this off, losing the bus does not end the whole process; the loss shows up as a failed
  // call instead.
  dbus_connection_set_exit_on_disconnect(bus, false);
  connection_ = std::make_unique<Connection>();
  connection_->bus = bus;
  return true;
}

// Builds the Notify call by hand, in the fixed argument order susssasa{sv}i, then blocks for the
// answer, whose single number is the handle. The first parameter is not used.
std::optional<uint32_t> DbusNotifier::Show(int, const NotificationContent& content) {
  if (!Connect()) return std::nullopt;
  DBusMessage* call = dbus_message_new_method_call(kService, kPath, kInterface, "Notify");
  if (!call) return std::nullopt;
  const char* appName = "Gin Rummy";
  // Zero asks for a new notification rather than a change to one already shown.
  dbus_uint32_t replaces = 0;
  const char* icon = "";  // no installed icon on this desktop
  const char* summary = content.title.c_str();
  const char* body = content.text.c_str();
  dbus_int32_t expire = -1;  // the service's default
  DBusMessageIter args, actions, hints, entry, variant;
  dbus_message_iter_init_append(call, &args);
  // From here `ok` carries any failed append forward: each later step is skipped by short-circuit,
  // and the result is tested once at the end.
  bool ok = dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &appName) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_UINT32, &replaces) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &icon) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &summary) &&
            dbus_message_iter_append_basic(&args, DBUS_TYPE_STRING, &body);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "s", &actions);
  // The array holds pairs of action key and visible label, and the same text serves as both: "A"
  // and "B" go out as "A", "A", "B", "B".
  for (const std::string& a : content.actions) {
    const char* key = a.c_str();
    ok = ok && dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &key) &&
         dbus_message_iter_append_basic(&actions, DBUS_TYPE_STRING, &key);
  }
  ok = ok && dbus_message_iter_close_container(&args, &actions);
  ok = ok && dbus_message_iter_open_container(&args, DBUS_TYPE_ARRAY, "{sv}", &hints);
  // Appends one name and variant pair to the hints. `signature` must describe the same type as
  // `type`, and `value` points to the value, so for a string it is a pointer to the char pointer.
  auto hint = [&](const char* name, int type, const char* signature, const void* value) {
    ok = ok && dbus_message_iter_open_container(&hints, DBUS_TYPE_DICT_ENTRY, nullptr, &entry) &&
         dbus_message_iter_append_basic(&entry, DBUS_TYPE_STRING, &name) &&
         dbus_message_iter_open_container(&entry, DBUS_TYPE_VARIANT, signature, &variant) &&
         dbus_message_iter_append_basic(&variant, type, value) && dbus_message_iter_close_container(&entry, &variant) &&
         dbus_message_iter_close_container(&hints, &entry);
  };
  unsigned char urgency = 1;  // normal
  hint("urgency", DBUS_TYPE_BYTE, "y", &urgency);
  // D-Bus booleans are 32 bits wide, so the address of a plain bool could not be passed here.
  dbus_bool_t silent = content.sound ? FALSE : TRUE;
  hint("suppress-sound", DBUS_TYPE_BOOLEAN, "b", &silent);
  const char* soundName = content.soundName.c_str();
  if (content.sound && !content.soundName.empty()) hint("sound-name", DBUS_TYPE_STRING, "s", &soundName);
  ok = ok && dbus_message_iter_close_container(&args, &hints) &&
       dbus_message_iter_append_basic(&args, DBUS_TYPE_INT32, &expire);
  if (!ok) {
    dbus_message_unref(call);
    error_ = "out of memory";
    return std::nullopt;
  }

  DBusError err;
  dbus_error_init(&err);
  DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_->bus, call, kTimeoutMs, &err);
  dbus_message_unref(call);
  if (!reply) {
    error_ = dbus_error_is_set(&err) ? err.message : "no answer";
    dbus_error_free(&err);
    // Only a lost link drops the connection. After a mere timeout or an error answer it is kept,
    // and the next call uses it again.
    if (!dbus_connection_get_is_connected(connection_->bus)) connection_.reset();  // reconnect next time
    return std::nullopt;
  }
  dbus_uint32_t handle = 0;
  bool got = dbus_message_get_args(reply, &err, DBUS_TYPE_UINT32, &handle, DBUS_TYPE_INVALID);
  dbus_message_unref(reply);
  if (!got) {
    error_ = dbus_error_is_set(&err) ? err.message : "unexpected answer";
    dbus_error_free(&err);
    return std::nullopt;
  }
  return handle;
}

// Waits for the answer only to learn of an error, which is left in error_; the caller is not told.
void DbusNotifier::Close(uint32_t handle) {
  if (!Connect()) return;
  DBusMessage* call = dbus_message_new_method_call(kService, kPath, kInterface, "CloseNotification");
  if (!call) return;
  dbus_uint32_t id = handle;
  if (dbus_message_append_args(call, DBUS_TYPE_UINT32, &id, DBUS_TYPE_INVALID)) {
    DBusError err;
    dbus_error_init(&err);
    DBusMessage* reply = dbus_connection_send_with_reply_and_block(connection_->bus, call, kTimeoutMs, &err);
    if (reply) dbus_message_unref(reply);
    if (dbus_error_is_set(&err)) {
      error_ = err.message;
      dbus_error_free(&err);
    }
  }
  dbus_message_unref(call);
}

// ---------- session notifier ----------

SessionNotifier::SessionNotifier(std::unique_ptr<DesktopNotifier> service) : service_(std::move(service)) {}

// The top bit tells the two sources apart. A service handle of 7 is returned as 7, while the log's
// 3 becomes 0x80000003. A service handle that already has the bit set is not returned, since Close
// would take it for one of the log's.
std::optional<uint32_t> SessionNotifier::Show(int id, const NotificationContent& content) {
  if (service_) {
    if (auto handle = service_->Show(id, content); handle && *handle < kLogHandle) return handle;
    if (auto* dbus = dynamic_cast<DbusNotifier*>(service_.get()))
      Debug::LogWarning("reminders: the notification service did not answer (" + dbus->error() + ")");
  }
  auto handle = log_.Show(id, content);
  if (!handle) return std::nullopt;
  return *handle | kLogHandle;
}

// Routes by the top bit and strips it for the log: 0x80000003 closes the log's 3.
void SessionNotifier::Close(uint32_t handle) {
  if (handle & kLogHandle)
    log_.Close(handle & ~kLogHandle);
  else if (service_)
    service_->Close(handle);
}

std::unique_ptr<DesktopNotifier> MakeDesktopNotifier() {
  const char* address = std::getenv("DBUS_SESSION_BUS_ADDRESS");
  // Only a bus the session names: no bus is started for us.
  if (!address || !*address) return std::make_unique<SessionNotifier>(nullptr);
  return std::make_unique<SessionNotifier>(std::make_unique<DbusNotifier>(address));
}
