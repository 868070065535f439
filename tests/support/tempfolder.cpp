/*
 * Makes a uniquely named folder under the system temporary folder with POSIX mkdtemp, which fills
 * in the XXXXXX in place, and removes it with all its contents on destruction.
 */
#include "tempfolder.h"

#include <algorithm>
#include <cstdlib>
#include <stdexcept>

TempFolder::TempFolder()
{
    std::string pattern =
        (std::filesystem::temp_directory_path() / "floppywright-test-XXXXXX").string();
    if (!::mkdtemp(pattern.data()))
        throw std::runtime_error("cannot create a temporary folder in " +
                                 std::filesystem::temp_directory_path().string());
    m_path = pattern;
}

TempFolder::~TempFolder()
{
    std::error_code ignored;
    // The error_code overload keeps the destructor from throwing.
    std::filesystem::remove_all(m_path, ignored);
}

std::vector<std::string> TempFolder::names() const
{
    std::vector<std::string> found;
    for (const auto &entry : std::filesystem::directory_iterator(m_path))
        found.push_back(entry.path().filename().string());
    std::sort(found.begin(), found.end());
    return found;
}
