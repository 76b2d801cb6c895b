// khal, the peer that reads the same calendar directory, listing what it
// finds: what the user expects to see after each write.
#pragma once

#include <filesystem>
#include <string>
#include <vector>

namespace edittest {

bool HaveKhal();

// "start|end|title" per occurrence that khal lists in `calendar` from `from`
// to `to` (yyyy-mm-dd), in Berlin time, khal keeping its configuration and
// database in `home`.
std::vector<std::string> KhalList(const std::filesystem::path& home,
                                  const std::filesystem::path& calendar, const std::string& from,
                                  const std::string& to);

#define SKIP_WITHOUT_KHAL() \
    if (!edittest::HaveKhal()) GTEST_SKIP() << "khal is missing"

}  // namespace edittest
