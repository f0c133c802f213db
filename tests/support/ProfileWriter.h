#pragma once
#include "support/IffWriter.h"

#include <cstdint>
#include <string>
#include <utility>
#include <vector>

namespace vftest {

// Writes a pilot profile: FORM PROF { VERS, FORM RADI {...}, FORM _AI_ {...} },
// each FORM written only when something was added to it. Chunks keep the order
// of the calls within their FORM.
class ProfileWriter {
public:
    ProfileWriter& version(uint16_t v);
    ProfileWriter& info(int16_t value, const std::string& profileText, const std::string& radioName);
    ProfileWriter& speech(uint8_t id);
    ProfileWriter& options(const std::vector<uint8_t>& codes);
    ProfileWriter& messages(const std::vector<std::pair<uint8_t, std::string>>& texts);
    ProfileWriter& asks(const std::vector<std::pair<std::string, std::string>>& pairs);
    ProfileWriter& ai();  // the "AI" chunk, its tag padded with NULs
    ProfileWriter& maneuvers(const std::vector<uint16_t>& ids);
    ProfileWriter& goals(const std::vector<uint8_t>& codes);
    ProfileWriter& attributes(const std::vector<uint8_t>& bytes);
    // Any chunk inside RADI or _AI_, for damaged layouts.
    ProfileWriter& radioChunk(const std::string& tag, const std::vector<uint8_t>& data);
    ProfileWriter& aiChunk(const std::string& tag, const std::vector<uint8_t>& data);

    std::vector<uint8_t> build() const;

private:
    IffWriter top_;
    IffWriter radio_;
    IffWriter ai_;
    bool hasRadio_ = false;
    bool hasAi_ = false;
};

} // namespace vftest
