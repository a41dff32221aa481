// Projects and object containers opened as the program opens them: the same bytes once as a
// project and once as a container, each into a new document with its scene, lamps, background,
// backdrops and image layers; and the container's statistics.

#include <cstddef>
#include <cstdint>
#include <span>
#include <string>

#include "converter/application/app.h"
#include "converter/document/document.h"
#include "database/p3d/container_statistics.h"
#include "fuzz_engine.h"
#include "memory_file.h"

extern "C" int LLVMFuzzerInitialize(int*, char***) {
    fuzz_engine::Start();
    return 0;
}

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
    const MemoryFile file(data, size);
    if (!file.ok()) {
        return 0;
    }
    const NamedLinks links(file);
    for (const char* name : {"input.rtr", "input.e3d"}) {
        converter::Ck4vConvDoc document;
        std::string error;
        (void)document.OnOpenDocument(links.Link(name), &error);
    }
    const base::Guid accepted[] = {converter::ContainerTypeGuid()};
    (void)database::p3d::ReadContainerStatistics(std::span<const std::uint8_t>(data, size),
                                                 accepted);
    return 0;
}
