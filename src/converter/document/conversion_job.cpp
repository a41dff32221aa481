#include "converter/document/conversion_job.h"

#include <fstream>

namespace converter {

bool Ck4vConversionJob::ObjectSetFileExists() const {
    if (objects_.SourcePath().empty()) {
        return false;
    }
    std::ifstream file(objects_.SourcePath(), std::ios::binary);
    return file.good();
}

}  // namespace converter
