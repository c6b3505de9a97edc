/*
 * Creates a uniquely named folder with mkdtemp, which rewrites the pattern's X's in place, and
 * deletes the whole tree on destruction.
 */
#include "temp_dir.h"

#include <stdexcept>
#include <string>

#include <stdlib.h>

namespace servicetest {

TempDir::TempDir()
{
    std::string pattern = (std::filesystem::temp_directory_path() / "tuneshelf-service-XXXXXX");
    if (!mkdtemp(pattern.data())) {
        throw std::runtime_error("cannot create a temporary folder");
    }
    path_ = pattern;
}

TempDir::~TempDir()
{
    // With an error code, a failed removal does not throw from the destructor.
    std::error_code ignored;
    std::filesystem::remove_all(path_, ignored);
}

} // namespace servicetest
