#pragma once
// The browser build's services: what the page offers in place of the
// desktop's D-Bus notifications, push inbox and session timers.
#include <memory>
#include <string>

#include "services/LocalReminders.h"
#include "services/ServicesSetup.h"

// Reminders through the browser's Notification API when the player allows it,
// else the log. (The desktop's D-Bus notifier has the same factory.)
std::unique_ptr<DesktopNotifier> MakeDesktopNotifier();

// The desktop's local clients over the data directory, without a push inbox
// (nothing can write to it in a page) and with the reminders checked once a
// second on the page's own thread: a page has no threads to wait on.
ServicesSetup BrowserServices(const std::string& dataDir);
