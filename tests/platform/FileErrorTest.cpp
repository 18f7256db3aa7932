/*
 * Checks that fileErrorText builds one sentence naming the file and why it could not be opened.
 * The reason is trimmed, given exactly one closing full stop, and dropped with its colon when
 * empty.
 */
#include "platform/MessageService.h"

#include <gtest/gtest.h>

#include <vector>

using namespace tintovar::platform;

namespace {

TEST(FileErrorText, NamesTheFileAndTheReasonInOneSentence)
{
    struct Case {
        const char* description;
        QString reason;
        QString expected;
    };
    const std::vector<Case> cases = {
        {"a reason without a full stop", "Permission denied",
         "The file “/x/hueset.qzc” could not be opened: Permission denied."},
        {"a reason that ends its own sentence", "Permission denied.",
         "The file “/x/hueset.qzc” could not be opened: Permission denied."},
        {"a reason with spaces around", "  No such file or directory \n",
         "The file “/x/hueset.qzc” could not be opened: No such file or directory."},
        {"no reason", "", "The file “/x/hueset.qzc” could not be opened."},
    };
    for (const Case& error : cases) {
        // The four cases share one assertion, so the trace puts the failing case's description
        // into the message.
        SCOPED_TRACE(error.description);
        EXPECT_EQ(fileErrorText("/x/hueset.qzc", error.reason), error.expected);
    }
}

TEST(FileErrorText, TakesThePathAsItStands)
{
    // The "%1" must come out exactly as written; the expected text shows that nothing in the path
    // is treated as a placeholder.
    EXPECT_EQ(fileErrorText("/x/100%1 done.ini", "Disk full"),
              "The file “/x/100%1 done.ini” could not be opened: Disk full.");
}

} // namespace
