#pragma once

namespace tintovar::platform {

// Marks the upper halves of the AVX registers as unused, as the vzeroupper
// instruction does; nothing on processors without AVX.
//
// Parts of Qt (its string hashing among them) use 256-bit registers and
// leave their upper halves marked in use. Code built for the x86-64
// baseline, as the vendor libraries, Little CMS, zlib and libpng are, then
// runs several times slower on many processors with AVX: each of its SSE
// instructions waits on those halves. Call this right before handing heavy
// work to such code.
void clearUpperVectorHalves();

} // namespace tintovar::platform
