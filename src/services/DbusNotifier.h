#pragma once
#include <memory>
#include <optional>
#include <string>

#include "services/LocalReminders.h"

// The desktop notification service (org.freedesktop.Notifications) on a
// session bus, reached on a private connection opened at the first use. Calls
// wait at most two seconds for the service; they are made from the
// scheduler's timer thread, never from a frame.
class DbusNotifier : public DesktopNotifier {
 public:
  // `address`: the bus address, as in DBUS_SESSION_BUS_ADDRESS.
  explicit DbusNotifier(std::string address);
  ~DbusNotifier() override;
  DbusNotifier(const DbusNotifier&) = delete;
  DbusNotifier& operator=(const DbusNotifier&) = delete;

  std::optional<uint32_t> Show(int id, const NotificationContent& content) override;
  void Close(uint32_t handle) override;
  // The last failure, for the log.
  const std::string& error() const { return error_; }

 private:
  bool Connect();
  std::string address_;
  struct Connection;
  std::unique_ptr<Connection> connection_;
  std::string error_;
};

// Shows through the service while it answers, otherwise writes to the log.
class SessionNotifier : public DesktopNotifier {
 public:
  explicit SessionNotifier(std::unique_ptr<DesktopNotifier> service);
  std::optional<uint32_t> Show(int id, const NotificationContent& content) override;
  void Close(uint32_t handle) override;

 private:
  static constexpr uint32_t kLogHandle = 0x80000000u;  // marks the log's handles
  std::unique_ptr<DesktopNotifier> service_;
  LogNotifier log_;
};

// The desktop's notification service when the session offers one, else the log.
std::unique_ptr<DesktopNotifier> MakeDesktopNotifier();
