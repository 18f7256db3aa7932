#ifndef TINTOVAR_COLOUR_LIBRARY_API_H
#define TINTOVAR_COLOUR_LIBRARY_API_H

/*
 * The entry points of the colour-matching library "Hueset.dll" that lies in
 * each scanner folder. Plain C, so a library written in C can include it too.
 * Every entry point uses the C calling convention and returns a 32-bit integer.
 *
 * A library defines QZ_ICC_API before including this header to mark its
 * definitions as exported; the program leaves it empty.
 */

#include <stdint.h>

#ifndef QZ_ICC_API
#define QZ_ICC_API
#endif

#ifdef __cplusplus
extern "C" {
#endif

/* QZ_Icc_SetProfile returns this when the profile cannot be used. */
#define QZ_ICC_SET_PROFILE_FAILED 0xFFFF

#define QZ_ICC_SET_PROFILE_NAME "QZ_Icc_SetProfile"
#define QZ_ICC_SET_PROFILE_2ND_NAME "QZ_Icc_SetProfile_2nd"
#define QZ_ICC_SET_PROFILE_3RD_NAME "QZ_Icc_SetProfile_3rd"
#define QZ_ICC_CONVERT2_NAME "QZ_Icc_Convert2"
#define QZ_ICC_INITIAL_NAME "QZ_Icc_Initial"
#define QZ_ICC_ADJUST_NAME "QZ_Icc_Adjust"
#define QZ_ICC_SET_INTENT_NAME "QZ_Icc_SetIntent"
#define QZ_ICC_CONCURRENT_NAME "QZ_Icc_Concurrent"

/*
 * profilePath: NUL-terminated path in the file system's encoding.
 * intent: rendering intent 0..3. colourSpace: colour-space code 0..40.
 * The two unnamed numbers are always 0.
 */
typedef int32_t (*PFN_QZ_Icc_SetProfile)(const char* profilePath, int32_t, int32_t intent, int32_t,
                                         int32_t colourSpace);
/* Looked for at set-up but never called; same shape as QZ_Icc_SetProfile. */
typedef int32_t (*PFN_QZ_Icc_SetProfile_2nd)(const char* profilePath, int32_t, int32_t intent, int32_t,
                                             int32_t colourSpace);
typedef int32_t (*PFN_QZ_Icc_SetProfile_3rd)(const char* profilePath, int32_t, int32_t intent, int32_t,
                                             int32_t colourSpace);
/* Converts `pixels` RGB pixels (3 bytes each); input may equal output. */
typedef int32_t (*PFN_QZ_Icc_Convert2)(uint8_t* input, uint8_t* output, int32_t pixels);
/* Called before each scan: first with the image width, then the image size in bytes. */
typedef int32_t (*PFN_QZ_Icc_Initial)(uint32_t value);
/* Called before each scan with three reals and three tone tables of `length` bytes. */
typedef int32_t (*PFN_QZ_Icc_Adjust)(double first, double second, double third, uint8_t* red,
                                     uint8_t* green, uint8_t* blue, int32_t length);
/* Never called. */
typedef int32_t (*PFN_QZ_Icc_SetIntent)(int32_t intent);
/*
 * Optional. Non-zero when QZ_Icc_Convert2 may be called from several threads
 * at the same time, each call on rows of its own, with the profile set; 0 or
 * a missing export means one call at a time from one thread. Asked before
 * each page is converted.
 */
typedef int32_t (*PFN_QZ_Icc_Concurrent)(void);

QZ_ICC_API int32_t QZ_Icc_SetProfile(const char* profilePath, int32_t, int32_t intent, int32_t,
                                     int32_t colourSpace);
QZ_ICC_API int32_t QZ_Icc_SetProfile_2nd(const char* profilePath, int32_t, int32_t intent, int32_t,
                                         int32_t colourSpace);
QZ_ICC_API int32_t QZ_Icc_SetProfile_3rd(const char* profilePath, int32_t, int32_t intent, int32_t,
                                         int32_t colourSpace);
QZ_ICC_API int32_t QZ_Icc_Convert2(uint8_t* input, uint8_t* output, int32_t pixels);
QZ_ICC_API int32_t QZ_Icc_Initial(uint32_t value);
QZ_ICC_API int32_t QZ_Icc_Adjust(double first, double second, double third, uint8_t* red, uint8_t* green,
                                 uint8_t* blue, int32_t length);
QZ_ICC_API int32_t QZ_Icc_SetIntent(int32_t intent);
QZ_ICC_API int32_t QZ_Icc_Concurrent(void);

#ifdef __cplusplus
}
#endif

#endif
