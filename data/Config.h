#pragma once
#include <cstddef>
#include <filesystem>
#include <memory>
#include <string>

// The program's one settings store: an INI document read once at start-up
// from "./assets/config.ini". Every reader passes its own default, which it
// gets back whenever the section, the key or a usable value is missing.
// Section and key names match without regard to case. Nothing is ever
// written back to the file.
class Config {
public:
    Config();
    virtual ~Config();
    Config(const Config&) = delete;
    Config& operator=(const Config&) = delete;

    // The process-wide store, created empty on first use.
    static Config* instance();
    // Destroys the process-wide store (at exit).
    static void destroyInstance();

    // Reads and parses the file; its settings replace those held before
    // (settings set in memory included). A file that cannot be opened or
    // read, or that is larger than any settings file has reason to be
    // (maxFileSize), returns false and leaves the document as it was; an
    // empty file is a success that leaves no setting.
    bool load(const std::filesystem::path& path);
    // Parses settings text already in memory (what load does after reading),
    // with the same replacing.
    bool loadFromMemory(const char* data, std::size_t size);

    // Readers. A null section or key returns the default.
    bool getBool(const char* section, const char* key, bool defaultValue) const;
    int getInt(const char* section, const char* key, int defaultValue) const;
    std::string getString(const char* section, const char* key, const char* defaultValue) const;

    // Stores the value as decimal text in memory only (the desktop start-up
    // keeps the drawable size here), creating the section and key when
    // absent. Returns the value.
    int setInt(const char* section, const char* key, int value);

    static constexpr std::size_t maxFileSize = 1024 * 1024;

private:
    struct Document;
    std::unique_ptr<Document> document_;
};
