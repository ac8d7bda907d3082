/*
 * Writes a file through proctor::TextWriter and turns its Failure into a std::runtime_error that
 * begins with the path.
 */
#include "tools/itembank/whole_file.h"

#include <stdexcept>

#include "console/failure.h"
#include "console/files.h"

namespace itembank {

void writeDosFile(const std::string& path, const std::string& bytes) {
    try {
        proctor::TextWriter writer(path);
        writer.writeBytes(bytes);
        writer.commit();
    } catch (const proctor::Failure& failure) {
        throw std::runtime_error(path + ": cannot write: " + failure.what());
    }
}

}  // namespace itembank
