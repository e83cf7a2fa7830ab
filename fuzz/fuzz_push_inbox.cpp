// One file in the push inbox. It is taken out of the inbox whatever it holds
// (a message is handed over once, anything else is set aside), so that no
// file is read again every second; a message's sender reaches the log only
// as one line.
#include <filesystem>
#include <string>

#include "FuzzCommon.h"
#include "engine/Dispatcher.h"
#include "services/LocalClients.h"

namespace fs = std::filesystem;

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string& dir = fuzz::ScratchDir();
  LocalPushClient client(dir);
  const fs::path inbox = client.InboxPath();
  std::error_code ec;
  fs::remove_all(inbox, ec);
  fs::create_directories(inbox, ec);
  fuzz::WriteFile((inbox / "message.json").string(), fuzz::AsText(data, size));

  int received = 0;
  client.OnMessageReceived([&](const PushMessage& message) {
    ++received;
    const std::string line = TextForLog(message.from);
    for (const char* breaker : {"\n", "\r", "\u2028", "\u2029"})
      if (line.find(breaker) != std::string::npos) fuzz::Fail("a sender would break the log's line: " + line);
  });
  client.ReadInbox();
  for (int frame = 0; frame < 3; ++frame) MainThreadDispatcher::Instance().Drain();

  if (received > 1) fuzz::Fail("one message handed over " + std::to_string(received) + " times");
  if (fs::exists(inbox / "message.json")) fuzz::Fail("the file stays in the inbox");
  if (received == 0 && !fs::exists(inbox / "message.json.broken")) fuzz::Fail("a refused file was not set aside");
  fuzz::EndRun();
  return 0;
}
