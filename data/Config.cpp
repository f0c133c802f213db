#include "data/Config.h"

// Settings files are UTF-8 and read through the narrow-character interface,
// which needs no conversion library. The parser is compiled here rather than
// taken from the shared library so that the sanitizer and fuzzing builds
// instrument it along with our own code.
#define SI_NO_CONVERSION
#define SI_IMPLEMENTATION
#include <SimpleIni.h>

#include <cerrno>
#include <climits>
#include <cstdlib>
#include <cstring>
#include <fstream>
#include <system_error>

struct Config::Document {
    // CSimpleIniA compares section and key names without regard to case.
    // One value per key (a repeated key replaces the earlier value), values
    // on a single line, text taken as UTF-8.
    CSimpleIniA ini{true, false, false};
};

namespace {

std::unique_ptr<Config> globalConfig;

// Longest integer text a reader accepts; longer values give the default.
constexpr std::size_t maxIntegerLength = 63;

} // namespace

Config::Config() : document_(std::make_unique<Document>()) {}

Config::~Config() = default;

Config* Config::instance()
{
    if (!globalConfig) globalConfig = std::make_unique<Config>();
    return globalConfig.get();
}

void Config::destroyInstance()
{
    globalConfig.reset();
}

bool Config::load(const std::filesystem::path& path)
{
    std::error_code error;
    if (std::filesystem::is_directory(path, error)) return false;

    std::ifstream in(path, std::ios::binary);
    if (!in) return false;
    in.seekg(0, std::ios::end);
    const std::streamoff size = in.tellg();
    if (size < 0 || static_cast<unsigned long long>(size) > maxFileSize) return false;
    in.seekg(0, std::ios::beg);

    std::string text(static_cast<std::size_t>(size), '\0');
    if (size > 0 && !in.read(text.data(), size)) return false;
    return loadFromMemory(text.data(), text.size());
}

bool Config::loadFromMemory(const char* data, std::size_t size)
{
    // Settings are read into a document of their own, which then takes the
    // place of the old one: what an earlier load held and this text does not
    // say is gone, and text that cannot be parsed leaves the old settings.
    auto fresh = std::make_unique<Document>();
    fresh->ini.SetUnicode(true);
    if (fresh->ini.LoadData(data, size) < 0) return false;
    document_ = std::move(fresh);
    return true;
}

bool Config::getBool(const char* section, const char* key, bool defaultValue) const
{
    if (!section || !key) return defaultValue;
    const char* value = document_->ini.GetValue(section, key, nullptr);
    if (!value) return defaultValue;
    switch (value[0]) {
    case '1': case 't': case 'T': case 'y': case 'Y':
        return true;
    case '0': case 'f': case 'F': case 'n': case 'N':
        return false;
    case 'o': case 'O':
        if (value[1] == 'n' || value[1] == 'N') return true;
        if (value[1] == 'f' || value[1] == 'F') return false;
        break;
    default:
        break;
    }
    return defaultValue;
}

int Config::getInt(const char* section, const char* key, int defaultValue) const
{
    if (!section || !key) return defaultValue;
    const char* value = document_->ini.GetValue(section, key, nullptr);
    if (!value || !*value) return defaultValue;
    if (std::strlen(value) > maxIntegerLength) return defaultValue;

    const char* digits = value;
    int base = 10;
    if (value[0] == '0' && (value[1] == 'x' || value[1] == 'X')) {
        if (!value[2]) return defaultValue;
        digits = value + 2;
        base = 16;
    }
    char* rest = nullptr;
    errno = 0;
    const long long number = std::strtoll(digits, &rest, base);
    if (*rest) return defaultValue;
    // A number that does not fit a 32-bit int would otherwise come back as
    // some unrelated value; treat it as malformed.
    if (errno == ERANGE || number < INT_MIN || number > INT_MAX) return defaultValue;
    return static_cast<int>(number);
}

std::string Config::getString(const char* section, const char* key, const char* defaultValue) const
{
    const char* fallback = defaultValue ? defaultValue : "";
    if (!section || !key) return fallback;
    const char* value = document_->ini.GetValue(section, key, nullptr);
    return value ? value : fallback;
}

int Config::setInt(const char* section, const char* key, int value)
{
    if (!section || !key) return value;
    document_->ini.SetValue(section, key, std::to_string(value).c_str(), nullptr, true);
    return value;
}
