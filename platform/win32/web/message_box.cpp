// MessageBoxA as a modal dialog in the page: caption, text and icon, the
// buttons of the box type with the first as default, Return choosing the
// focused button and Escape the cancel one where the type has one (Y and N
// answer a Yes/No box, as its mnemonics do on Windows). The program waits
// in the call, suspended by Asyncify, until the dialog is answered.
#include <emscripten.h>

#include "platform/trace.h"
#include "platform/win32/web/web_private.h"

namespace {

// Returns the chosen button's id. buttons: "label:id" pairs joined by '|';
// cancelId: the id Escape gives, 0 for none.
// clang-format off
EM_ASYNC_JS(int, ShowDialog, (const char* text, const char* caption, const char* icon, const char* buttons,
                              int cancelId), {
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
        mark.textContent = ({error: 'X', warning: '!', information: 'i', question: '?'})[iconName] || "";
        body.appendChild(mark);
    }
    var message = document.createElement('div');
    message.className = 'korvalen-box-text';
    // Windows' CR LF line ends become the page's line ends.
    message.textContent = UTF8ToString(text).split(String.fromCharCode(13, 10)).join(String.fromCharCode(10));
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
        var mnemonics = {};
        UTF8ToString(buttons).split('|').forEach(function(pair) {
            var parts = pair.split(':');
            var button = document.createElement('button');
            button.type = 'button';
            button.textContent = parts[0];
            button.dataset.id = parts[1];
            button.addEventListener('click', function() { finish(Number(parts[1])); });
            row.appendChild(button);
            mnemonics[parts[0][0].toLowerCase()] = Number(parts[1]);
            if (!first) first = button;
        });
        dialog.addEventListener('cancel', function(e) {
            e.preventDefault();
            if (cancelId) finish(cancelId);
        });
        dialog.addEventListener('keydown', function(e) {
            var id = cancelId ? 0 : mnemonics[e.key.toLowerCase()];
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

const char* IconName(UINT type) {
    switch (type & MB_ICONMASK) {
    case 0:
        return "";
    case MB_ICONERROR:
        return "error";
    case MB_ICONEXCLAMATION:
        return "warning";
    case MB_ICONINFORMATION:
        return "information";
    case MB_ICONQUESTION:
        return "question";
    default:
        Trace(kTraceWeb, "MessageBoxA: icon 0x%x not supported", (unsigned)(type & MB_ICONMASK));
        return "";
    }
}

}  // namespace

int WINAPI MessageBoxA(HWND owner, LPCSTR text, LPCSTR caption, UINT type) {
    (void)owner;  // the dialog is modal to the whole page
    const char* buttons = nullptr;
    int cancelId = 0;
    switch (type & MB_TYPEMASK) {
    case MB_OK:
        buttons = "OK:1";
        cancelId = IDOK;
        break;
    case MB_OKCANCEL:
        buttons = "OK:1|Cancel:2";
        cancelId = IDCANCEL;
        break;
    case MB_YESNO:
        buttons = "Yes:6|No:7";
        break;
    default:
        Trace(kTraceWeb, "MessageBoxA: type 0x%x not supported", (unsigned)(type & MB_TYPEMASK));
        return 0;
    }
    // A null caption is Windows' "Error".
    const bool wasModal = g_webModal;
    g_webModal = true;
    const int id = ShowDialog(text ? text : "", caption ? caption : "Error", IconName(type), buttons, cancelId);
    g_webModal = wasModal;
    if (g_webWindow.hwnd && g_webWindow.visible) SetFocus(g_webWindow.hwnd);
    return id;
}
