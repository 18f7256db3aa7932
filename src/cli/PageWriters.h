#pragma once

#include "cli/PageOutput.h"

#include <memory>

// The page writers that need libraries tintovar-scan does not load at start:
// Qt's GUI library for JPEG, PDF and PNM, and libtiff for TIFF. They are
// built into a module of their own, loaded only when a scan is written in
// one of those formats, so a PNG scan starts without forty-odd libraries.

#define TINTOVAR_PAGE_WRITERS_EXPORT __attribute__((visibility("default")))

namespace tintovar::cli {

inline constexpr char kPageWritersModule[] = "tintovar-page-writers.so";
inline constexpr char kMakePageWriterSymbol[] = "tintovar_make_page_writer";

// The module's one entry point: sets `output` to the output for `format`
// (not PNG), as makePageOutput describes it.
using MakePageWriter = void (*)(OutputFormat format, const QString& path, bool numbered,
                                std::unique_ptr<PageOutput>& output);

} // namespace tintovar::cli

extern "C" TINTOVAR_PAGE_WRITERS_EXPORT void tintovar_make_page_writer(tintovar::cli::OutputFormat format,
                                                                       const QString& path, bool numbered,
                                                                       std::unique_ptr<tintovar::cli::PageOutput>& output);
