// PinLoadedLibraries: every loaded object opened once more with RTLD_NODELETE.
#include "tests/support/pinned_libraries.h"

#include <dlfcn.h>
#include <link.h>

void PinLoadedLibraries() {
    dl_iterate_phdr(
        [](dl_phdr_info* info, size_t, void*) {
            if (info->dlpi_name && info->dlpi_name[0]) dlopen(info->dlpi_name, RTLD_NOW | RTLD_NOLOAD | RTLD_NODELETE);
            return 0;
        },
        nullptr);
}
