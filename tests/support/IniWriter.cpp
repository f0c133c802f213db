/*
 * Appends INI text to one string. section and entry format their line and hand it to line, which
 * adds the current line end.
 */
#include "support/IniWriter.h"

namespace vftest {

IniWriter& IniWriter::section(const std::string& name)
{
    return line("[" + name + "]");
}

IniWriter& IniWriter::entry(const std::string& key, const std::string& value)
{
    return line(key + "=" + value);
}

IniWriter& IniWriter::line(const std::string& raw)
{
    text_ += raw;
    text_ += lineEnd_;
    return *this;
}

IniWriter& IniWriter::lineEnd(const std::string& end)
{
    // Applies only to lines written after this call; earlier lines keep the end they got.
    lineEnd_ = end;
    return *this;
}

} // namespace vftest
