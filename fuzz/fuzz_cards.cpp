// Card notation as the --arrange command reads it: a hand of cards, or one
// card. Whatever reads is a card ID of the deck, and its notation reads back
// as the same card; the command either arranges or explains why not.
#include <sstream>
#include <string>
#include <vector>

#include "FuzzCommon.h"
#include "cards/CardNotation.h"

extern "C" int LLVMFuzzerTestOneInput(const uint8_t* data, size_t size) {
  const std::string text(fuzz::AsText(data, size));

  std::ostringstream out, err;
  const int status = RunArrangeCommand(text, out, err);
  if (status != 0 && status != 2) fuzz::Fail("--arrange returned " + std::to_string(status));
  if (status == 2 && err.str().empty()) fuzz::Fail("--arrange refused a hand without saying why");
  if (status == 0 && out.str().find("deadwood ") == std::string::npos) fuzz::Fail("--arrange gave no deadwood line");

  std::vector<int32_t> ids;
  std::string error;
  if (ParseHand(text, ids, error)) {
    std::string written;
    for (int32_t id : ids) {
      if (id < 1 || id > 52) fuzz::Fail("a hand read card ID " + std::to_string(id));
      written += FormatCardId(id) + " ";
    }
    std::vector<int32_t> again;
    if (!ParseHand(written, again, error) || again != ids) fuzz::Fail("a hand does not read back: " + written);
  } else if (error.empty()) {
    fuzz::Fail("a hand refused without a message");
  }

  if (std::optional<int32_t> id = ParseCardId(text)) {
    if (*id < 1 || *id > 52) fuzz::Fail("a card read as ID " + std::to_string(*id));
    if (ParseCardId(FormatCardId(*id)) != id) fuzz::Fail("card " + FormatCardId(*id) + " does not read back");
  }
  fuzz::EndRun();
  return 0;
}
