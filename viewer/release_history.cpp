/*
 * Holds a fixed release log and extracts the newest version label from such a log by scanning its
 * text. The log is a constant table of C strings, turned into a shared list on the first request
 * and handed out by reference from then on. The label lookup takes its list as a parameter and has
 * no tie to the table, so it works on any list in the same layout. It makes one pass to find the
 * last release header, then cuts the quoted part out of that header. The two halves agree only
 * through the text layout, so a change to the header wording has to be made in both.
 */
#include "viewer/release_history.h"

#include <string_view>

namespace quovex {
namespace {

// Each element is one line of the log; neighbouring literals without a comma between them are
// joined by the compiler into one element. A comma lost just before a header would therefore glue
// that header onto the previous item, where it no longer starts the line, and version_label would
// return the label of the release before. New releases go at the end, because position decides
// which is newest and the dates are not compared.
constexpr const char* kHistory[] = {
    "UPDATED (2022-3-14), VER \"6.2\":",
    "\tADDED: \"Collage view shows all images of a directory in one window.\" \"Режим коллажа "
    "показывает все изображения папки в одном окне.\"",
    "\tADDED: \"Images can be sorted by name, size, dimensions and dates.\" \"Изображения можно "
    "сортировать по имени, размеру, разрешению и датам.\"",
    "\tADDED: \"The Descendant option reverses the sort order.\" \"Параметр Descendant меняет "
    "порядок сортировки на обратный.\"",
    "\tFIXED: \"Very wide panoramas no longer shrink to a single line of pixels.\" \"Очень широкие "
    "панорамы больше не сжимаются в одну строку пикселей.\"",
    "\tFIXED: \"Files with upper-case extensions are recognised again.\" \"Файлы с расширениями в "
    "верхнем регистре снова распознаются.\"",
    "\tCHANGED: \"The last opened directory is remembered between sessions.\" \"Последняя открытая "
    "папка запоминается между сеансами.\"",

    "UPDATED (2022-9-2), VER \"6.3\":",
    "\tADDED: \"Thumbnails view with adjustable thumbnail size.\" \"Режим миниатюр с настраиваемым "
    "размером миниатюр.\"",
    "\tADDED: \"Thumbnails can be resized with the right mouse button.\" \"Миниатюры можно менять "
    "правой кнопкой мыши.\"",
    "\tADDED: \"Full-screen mode is toggled with F11 or a double click.\" \"Полноэкранный режим "
    "переключается клавишей F11 или двойным щелчком.\"",
    "\tADDED: \"Arrow keys move between the images of a directory.\" \"Клавиши со стрелками "
    "переключают изображения в папке.\"",
    "\tFIXED: \"Thumbnails of rotated photos follow the camera orientation.\" \"Миниатюры "
    "повёрнутых фотографий учитывают ориентацию камеры.\"",
    "\tFIXED: \"Scrolling a long thumbnail list no longer flickers.\" \"Прокрутка длинного списка "
    "миниатюр больше не мерцает.\"",
    "\tCHANGED: \"Thumbnails are built in the background while the list is already shown.\" "
    "\"Миниатюры строятся в фоне, пока список уже показан.\"",
    "\tCHANGED: \"The window keeps its size and position after a restart.\" \"Окно сохраняет "
    "размер и положение после перезапуска.\"",

    "UPDATED (2023-4-18), VER \"6.4\":",
    "\tADDED: \"Captions view lists file names with their size and date.\" \"Режим подписей "
    "показывает имена файлов с размером и датой.\"",
    "\tADDED: \"Keys 1 to 9 move the current image to a chosen folder.\" \"Клавиши от 1 до 9 "
    "перемещают текущее изображение в выбранную папку.\"",
    "\tADDED: \"Deleted images go to the trash and can be restored.\" \"Удалённые изображения "
    "попадают в корзину и могут быть восстановлены.\"",
    "\tADDED: \"An image can be pasted from the clipboard with Ctrl+V.\" \"Изображение можно "
    "вставить из буфера обмена клавишами Ctrl+V.\"",
    "\tFIXED: \"Moving a file to a folder on another disk no longer fails.\" \"Перемещение файла в "
    "папку на другом диске больше не завершается ошибкой.\"",
    "\tFIXED: \"The caption is updated after a file is renamed.\" \"Заголовок обновляется после "
    "переименования файла.\"",
    "\tCHANGED: \"Directory views open at the image that was shown last.\" \"Режимы папки "
    "открываются на последнем показанном изображении.\"",

    "UPDATED (2023-11-7), VER \"6.5\":",
    "\tADDED: \"Animated GIF files are played with their own frame timing.\" \"Анимированные GIF "
    "воспроизводятся с собственной скоростью кадров.\"",
    "\tADDED: \"The space bar pauses and resumes GIF playback.\" \"Пробел приостанавливает и "
    "возобновляет воспроизведение GIF.\"",
    "\tADDED: \"A rectangle cut from an image can be saved as a new file.\" \"Вырезанный из "
    "изображения прямоугольник можно сохранить в новый файл.\"",
    "\tFIXED: \"GIF frames with transparent areas are drawn correctly.\" \"Кадры GIF с прозрачными "
    "областями рисуются правильно.\"",
    "\tFIXED: \"The program no longer hangs on damaged JPEG files.\" \"Программа больше не "
    "зависает на повреждённых файлах JPEG.\"",
    "\tCHANGED: \"Large images are scaled down with smoother filtering.\" \"Большие изображения "
    "уменьшаются с более плавной фильтрацией.\"",

    "UPDATED (2024-5-20), VER \"1.0 Solvane\":",
    "\tCHANGED: \"The viewer is now called Quovex and starts a new line of versions.\" \"Программа "
    "теперь называется Quovex и начинает новую линию версий.\"",
    "\tADDED: \"A collage can be printed as a poster on several pages.\" \"Коллаж можно напечатать "
    "как плакат на нескольких страницах.\"",
    "\tADDED: \"Images can be saved in WebP format.\" \"Изображения можно сохранять в формате "
    "WebP.\"",
    "\tADDED: \"Interface texts are loaded from language files.\" \"Тексты интерфейса загружаются "
    "из языковых файлов.\"",
    "\tADDED: \"A Russian language file is included.\" \"В комплект входит русский языковой "
    "файл.\"",
    "\tADDED: \"Drop an image onto the empty window to open it.\" \"Перетащите изображение в "
    "пустое окно, чтобы открыть его.\"",
    "\tFIXED: \"Printing no longer cuts off the right edge of the poster.\" \"Печать больше не "
    "обрезает правый край плаката.\"",
    "\tFIXED: \"File names outside the Latin alphabet are shown correctly in the caption.\" "
    "\"Имена файлов не латиницей правильно отображаются в заголовке.\"",
    "\tCHANGED: \"Settings are stored in the user configuration directory.\" \"Настройки хранятся "
    "в пользовательской папке конфигурации.\"",

    "UPDATED (2024-10-9), VER \"1.1 Solvane\":",
    "\tADDED: \"Auto paste and save writes every new clipboard image to a file at once.\" "
    "\"Автовставка с сохранением сразу записывает в файл каждое новое изображение из буфера "
    "обмена.\"",
    "\tADDED: \"The save dialog remembers the last used format.\" \"Диалог сохранения запоминает "
    "последний использованный формат.\"",
    "\tADDED: \"WebP quality can be chosen when saving.\" \"Качество WebP можно выбрать при "
    "сохранении.\"",
    "\tFIXED: \"Language files that start with a byte order mark are read correctly.\" \"Языковые "
    "файлы с меткой порядка байтов в начале читаются правильно.\"",
    "\tFIXED: \"The collage poster keeps the proportions of every image.\" \"Плакат коллажа "
    "сохраняет пропорции каждого изображения.\"",
    "\tFIXED: \"Thumbnails of WebP files are no longer blank.\" \"Миниатюры файлов WebP больше не "
    "пустые.\"",
    "\tCHANGED: \"Move-to-folder keys ask before replacing an existing file.\" \"Клавиши "
    "перемещения в папку спрашивают перед заменой существующего файла.\"",

    "UPDATED (2025-2-23), VER \"1.2 Solvane\":",
    "\tADDED: \"Captions view can be sorted by creation and modification date.\" \"Режим подписей "
    "можно сортировать по дате создания и изменения.\"",
    "\tADDED: \"The empty window shows a hint on how to open an image.\" \"Пустое окно показывает "
    "подсказку, как открыть изображение.\"",
    "\tFIXED: \"GIF playback stops when another image is shown.\" \"Воспроизведение GIF "
    "останавливается при показе другого изображения.\"",
    "\tFIXED: \"Leaving full-screen mode restores the previous window size.\" \"Выход из "
    "полноэкранного режима возвращает прежний размер окна.\"",
    "\tFIXED: \"Very small thumbnail sizes are no longer rejected.\" \"Очень маленькие размеры "
    "миниатюр больше не отклоняются.\"",
    "\tCHANGED: \"Thumbnail size limits are checked when settings are loaded.\" \"Границы размера "
    "миниатюр проверяются при загрузке настроек.\"",
};

// Only space and tab count, so a line break or a non-breaking space stops the skipping. The plain
// comparison also avoids std::isspace, whose behaviour is undefined for negative char values,
// which the bytes of Cyrillic text can be.
bool is_blank(char c) {
    return c == ' ' || c == '\t';
}

}  // namespace

const DynAStr& release_history() {
    // A function-local static is initialised once, on the first call, and the language makes
    // concurrent first calls wait for it. Building it here also lets other static initialisers
    // call this function without depending on the order of source files.
    static const DynAStr lines = [] {
        DynAStr out;
        for (const char* line : kHistory) out.add(Str(line));
        return out;
    }();
    // The caller gets a reference to the one shared list, which lives until static objects are
    // destroyed at exit; it is const, so no caller can alter it for the others.
    return lines;
}

// An empty result has several causes: no header, a missing opening or closing quote, or a label
// that is itself empty. The caller cannot tell them apart.
Str version_label(const DynAStr& lines) {
    // Only the last header counts, even when its quotes are broken: an older label would be
    // silently wrong.
    std::string_view header;
    bool found = false;
    for (const Str& line : lines) {
        // The header variable keeps such a view after the loop moves on. A view owns no text, so
        // the list must stay unchanged until the label has been cut out.
        std::string_view text = line.view();
        // Counts the leading blanks: 1 for a tab-indented item, 0 for a header at the margin. On a
        // blank or empty line it stops at the size, which substr accepts, giving an empty text
        // that does not match.
        size_t start = 0;
        while (start < text.size() && is_blank(text[start])) ++start;
        // The match is case-sensitive and tests only the start, so an item line that merely
        // mentions the word further on is not taken for a header.
        if (text.substr(start).starts_with("UPDATED")) {
            // Each match overwrites the one before and the loop runs to the end, which is what
            // makes the last header win.
            header = text;
            found = true;
        }
    }
    if (!found) return Str();
    size_t open = header.find('"');
    if (open == std::string_view::npos) return Str();
    // Starting one past the opening quote keeps the search from finding that same quote again. If
    // it was the last character, the search starts at the end and finds nothing.
    size_t close = header.find('"', open + 1);
    if (close == std::string_view::npos) return Str();
    // The length leaves out both quotes. In UPDATED (2025-2-23), VER "1.2 Solvane": the quotes are
    // at 25 and 37, so 37 - 25 - 1 = 11 characters are taken from position 26, giving 1.2 Solvane.
    return Str(header.substr(open + 1, close - open - 1));
}

}  // namespace quovex
