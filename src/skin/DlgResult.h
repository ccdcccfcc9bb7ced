#pragma once
// How a dialog or message box ended, with the values the launcher's callers test.
enum class DlgResult : int {
    Ok = 1,
    Cancel = 2,
    Yes = 6,
    No = 7,
};

// The buttons of a message box.
enum class MsgBoxType : int {
    Ok = 0,       // one "确定"
    OkCancel = 1, // "确定" and "取消"
    YesNo = 4,    // "是" and "否"
};
