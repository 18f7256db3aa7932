#include "SaneConfiguration.h"

#include <QByteArray>

#include <dlfcn.h>

#include <gtest/gtest.h>

namespace tintovar::test {

void useProjectSaneConfiguration()
{
    // No trailing ":", which would add the system's folders and their backends.
    qputenv("SANE_CONFIG_DIR", QByteArrayLiteral(TINTOVAR_SANE_CONFIG_DIR));

    for (const char* library : {"libsane.so.1", TINTOVAR_SANE_TEST_BACKEND}) {
        // Never closed: RTLD_NODELETE keeps the library for the process.
        if (dlopen(library, RTLD_NOW | RTLD_NODELETE) == nullptr)
            ADD_FAILURE() << "cannot load " << library << ": " << dlerror();
    }
}

} // namespace tintovar::test
