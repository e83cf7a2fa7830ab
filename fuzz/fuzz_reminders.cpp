// reminders.json as a new start of the game reads it. A list that reads
// writes back to a text that reads as the same list, and the scheduler opens
// over any file, shows what is due and replaces the file with one it reads.
#include <filesystem>
#include <memory>

#include "FuzzCommon.h"
#include "engine/AtomicFile.h"
#include "services/LocalReminders.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));
  const std::string& dir = fuzz::ScratchDir();
  const std::string path = (std::filesystem::path(dir) / LocalReminderScheduler::kFileName).string();
  fuzz::WriteFile(path, text);

  std::vector<LocalReminderScheduler::Pending> read;
  const bool readable = LocalReminderScheduler::Parse(text, read);
  {
    LocalReminderScheduler scheduler(dir, WallClock::System(), std::make_unique<LogNotifier>(), false);
    if (readable) {
      const std::string written = scheduler.Serialize(read);
      std::vector<LocalReminderScheduler::Pending> again;
      if (!LocalReminderScheduler::Parse(written, again)) fuzz::Fail("a reminder list does not read back: " + written);
      if (again != read) fuzz::Fail("a reminder list changed on writing and reading again: " + written);
    }
    scheduler.ScheduleOneTime(1, 60'000, NotificationContent{});
    scheduler.RunPending();
  }
  std::string stored;
  std::vector<LocalReminderScheduler::Pending> after;
  if (ReadWholeFile(path, stored, LocalReminderScheduler::kMaxFileBytes) == 0 &&
      !LocalReminderScheduler::Parse(stored, after))
    fuzz::Fail("the scheduler left a file it cannot read: " + stored);
  fuzz::EndRun();
  return 0;
}
