/*
 * A colour library that lacks some entry points, for the set-up's export
 * checks. Each build defines HAS_<ENTRY POINT> for the exports it keeps. The
 * profile is accepted without being read; rows are inverted, so a test can
 * tell a conversion happened.
 */
#define QZ_ICC_API __attribute__((visibility("default")))
#include "colour/ColourLibraryApi.h"

#ifdef HAS_SET_PROFILE
int32_t QZ_Icc_SetProfile(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                          int32_t colourSpace)
{
    (void)first;
    (void)intent;
    (void)second;
    (void)colourSpace;
    return profilePath ? 0 : QZ_ICC_SET_PROFILE_FAILED;
}
#endif

#ifdef HAS_SET_PROFILE_2ND
int32_t QZ_Icc_SetProfile_2nd(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                              int32_t colourSpace)
{
    (void)profilePath;
    (void)first;
    (void)intent;
    (void)second;
    (void)colourSpace;
    return 0;
}
#endif

#ifdef HAS_SET_PROFILE_3RD
int32_t QZ_Icc_SetProfile_3rd(const char* profilePath, int32_t first, int32_t intent, int32_t second,
                              int32_t colourSpace)
{
    (void)profilePath;
    (void)first;
    (void)intent;
    (void)second;
    (void)colourSpace;
    return 0;
}
#endif

#ifdef HAS_CONVERT2
int32_t QZ_Icc_Convert2(uint8_t* input, uint8_t* output, int32_t pixels)
{
    for (int32_t index = 0; index < pixels * 3; ++index)
        output[index] = (uint8_t)(255 - input[index]);
    return 0;
}
#endif

#ifdef HAS_INITIAL
int32_t QZ_Icc_Initial(uint32_t value)
{
    (void)value;
    return 0;
}
#endif

#ifdef HAS_ADJUST
int32_t QZ_Icc_Adjust(double first, double second, double third, uint8_t* red, uint8_t* green, uint8_t* blue,
                      int32_t length)
{
    (void)first;
    (void)second;
    (void)third;
    (void)red;
    (void)green;
    (void)blue;
    (void)length;
    return 0;
}
#endif

#ifdef HAS_SET_INTENT
int32_t QZ_Icc_SetIntent(int32_t intent)
{
    (void)intent;
    return 0;
}
#endif
