/*
 * Checks that userText passes the text of the program's own Error subclasses through unchanged,
 * gives std::bad_alloc the out-of-memory text, and wraps every other standard exception as an
 * internal error.
 */
#include "errors.h"

#include <gtest/gtest.h>

#include <new>
#include <stdexcept>

namespace common {
namespace {

TEST(UserText, TheProgramsOwnErrorsSpeakForThemselvesAndEveryOtherIsAnInternalError) {
    EXPECT_EQ(userText(Refusal("对不起，科目数量为0，不能导入！")), "对不起，科目数量为0，不能导入！");
    EXPECT_EQ(userText(Warning("警告")), "警告");
    EXPECT_EQ(userText(std::logic_error("Table: no current row")), "内部错误：Table: no current row");
    EXPECT_EQ(userText(std::out_of_range("vector::_M_range_check")), "内部错误：vector::_M_range_check");
    EXPECT_EQ(userText(std::bad_alloc()), "内存不足，无法完成这项操作");
}

} // namespace
} // namespace common
