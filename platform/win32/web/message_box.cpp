// The core's message box as a modal dialog in the page: caption, text and
// icon, the buttons with the first as default, Return choosing the focused
// button, Escape the last one, and a button's mnemonic letter (Y and N of a
// Yes/No box, as on Windows) answering with it. The program waits in the
// call, suspended by Asyncify, until the dialog is answered.
#include <emscripten.h>

#include <cstdio>

#include "platform/win32/web/web_private.h"

namespace {

// Returns the chosen button's id. buttons: "label:id:mnemonic" joined by '|',
// the first the default, the last what Escape gives.
// clang-format off
EM_ASYNC_JS(int, ShowDialog, (const char* text, const char* caption, const char* icon, const char* buttons), {
    var dialog = document.createElement('dialog');
    dialog.className = 'korvalen-box';
    dialog.setAttribute('aria-label', UTF8ToString(caption));
    var title = document.createElement('div');
    title.className = 'korvalen-box-caption';
    title.textContent = UTF8ToString(caption);
    var body = document.createElement('div');
    body.className = 'korvalen-box-body';
    var iconName = UTF8ToString(icon);
    if (iconName) {
        var mark = document.createElement('span');
        mark.className = 'korvalen-box-icon korvalen-box-icon-' + iconName;
        mark.textContent = ({'error': 'X', 'warning': '!', 'information': 'i', 'question': '?'})[iconName] || "";
        body.appendChild(mark);
    }
    var message = document.createElement('div');
    message.className = 'korvalen-box-text';
    message.textContent = UTF8ToString(text);
    body.appendChild(message);
    var row = document.createElement('div');
    row.className = 'korvalen-box-buttons';
    dialog.appendChild(title);
    dialog.appendChild(body);
    dialog.appendChild(row);
    return await new Promise(function(resolve) {
        function finish(id) {
            dialog.close();
            dialog.remove();
            resolve(id);
        }
        var first = null;
        var escapeId = 0;
        var mnemonics = {};
        UTF8ToString(buttons).split('|').forEach(function(pair) {
            var parts = pair.split(':');
            var button = document.createElement('button');
            button.type = 'button';
            button.textContent = parts[0];
            button.dataset.id = parts[1];
            button.addEventListener('click', function() { finish(Number(parts[1])); });
            row.appendChild(button);
            if (parts[2]) mnemonics[parts[2].toLowerCase()] = Number(parts[1]);
            escapeId = Number(parts[1]);
            if (!first) first = button;
        });
        dialog.addEventListener('cancel', function(e) {
            e.preventDefault();
            finish(escapeId);
        });
        dialog.addEventListener('keydown', function(e) {
            var id = mnemonics[e.key.toLowerCase()];
            if (id && !e.ctrlKey && !e.altKey) {
                e.preventDefault();
                finish(id);
            }
        });
        document.body.appendChild(dialog);
        dialog.showModal();
        first.focus();
    });
});
// clang-format on

const char* IconName(Win32BoxIcon icon) {
    switch (icon) {
    case kWin32BoxError:
        return "error";
    case kWin32BoxWarning:
        return "warning";
    case kWin32BoxInformation:
        return "information";
    case kWin32BoxQuestion:
        return "question";
    default:
        return "";
    }
}

}  // namespace

int WebMessageBox(HWND, const Win32Box& box) {
    // The dialog is modal to the whole page, whatever its owner.
    char buttons[96] = "";
    for (int i = 0, used = 0; i < box.count && used < (int)sizeof buttons; ++i) {
        const Win32BoxButton& b = box.buttons[i];
        const char mnemonic[2] = {b.mnemonic, 0};
        used +=
            std::snprintf(buttons + used, sizeof buttons - used, "%s%s:%d:%s", i ? "|" : "", b.label, b.id, mnemonic);
    }
    const bool wasModal = g_webModal;
    g_webModal = true;
    const int id = ShowDialog(box.text, box.caption, IconName(box.icon), buttons);
    g_webModal = wasModal;
    return id;
}
