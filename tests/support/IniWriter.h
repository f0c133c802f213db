#pragma once
#include <string>

namespace vftest {

// Builds the text of an INI settings file line by line.
class IniWriter {
public:
    IniWriter& section(const std::string& name);             // "[name]"
    IniWriter& entry(const std::string& key, const std::string& value);  // "key=value"
    IniWriter& line(const std::string& raw);                 // any line as given
    // Line ends are "\n" unless set to something else (for example "\r\n").
    IniWriter& lineEnd(const std::string& end);

    const std::string& text() const { return text_; }

private:
    std::string text_;
    std::string lineEnd_ = "\n";
};

} // namespace vftest
