#pragma once

namespace tintovar::test {

// Points libsane at the project's SANE configuration, which names only the
// test backend. libsane reads it at its first sane_init, so this must come
// before the driver initialises.
//
// It also keeps libsane and the test backend loaded for the rest of the
// process. Both keep a few allocations for as long as they are loaded and
// never free them; unloaded with the driver, those would show as leaks of
// code the tests do not own.
void useProjectSaneConfiguration();

} // namespace tintovar::test
