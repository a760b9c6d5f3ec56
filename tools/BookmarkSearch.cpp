#include "BookmarkSearch.h"

#include "AnsiText.h"
#include "Board.h"
#include "BoardState.h"
#include "BookmarkDialog.h"
#include "BookmarkFile.h"
#include "BookmarkLauncher.h"
#include "BusyCursor.h"
#include "IniBatch.h"
#include "ListedBookmark.h"
#include "PageDisplay.h"
#include "RecordOps.h"

namespace {

const QString kLaunchOrDelete = QStringLiteral("Click on Bookmark for Launch or Delete option.");
const QString kLaunchDeleteEdit = QStringLiteral("Click on Bookmark for Launch, Delete or Edit option.");
const QString kNoDuplicates = QStringLiteral("** No Duplicate Bookmarks Found **");
const QString kNoSimilar = QStringLiteral("** No Similar Bookmarks Found **");

} // namespace

BookmarkSearch::BookmarkSearch(Board& board) : m_board(board), m_hint(kLaunchOrDelete)
{
    // Another program changed the file: the list says it is out of date.
    connect(&board.state(), &BoardState::outsideChange, this, [this] {
        m_index.markStale();
        if (!m_resultsVisible)
            return;
        m_status = QStringLiteral("Another program changed the bookmark file: press the magnifier to search again.");
        emit changed();
    });
}

const QStringList& BookmarkSearch::ModeCaptions()
{
    static const QStringList captions{QStringLiteral("URL"), QStringLiteral("Title"), QStringLiteral("Keyword"),
                                      QStringLiteral("Duplicates"), QStringLiteral("Similar")};
    return captions;
}

TabStyle BookmarkSearch::colors() const
{
    return m_board.state().tabStyle();
}

void BookmarkSearch::emptyResults()
{
    m_results.clear();
    m_resultsVisible = false;
    m_status.clear();
    ++m_version;
}

void BookmarkSearch::FormActivate()
{
    m_mode = Mode::Title;
    emptyResults();
    emit changed();
}

void BookmarkSearch::SearchGroupClick(Mode mode)
{
    m_mode = mode;
    emptyResults();
    // The list follows the text: a text already typed is searched in the new mode.
    if (isTextMode(mode) && !m_text.isEmpty())
        search();
    emit changed();
}

void BookmarkSearch::Edit1Change(const QString& text)
{
    if (text == m_text)
        return;
    m_text = text;
    if (isTextMode(m_mode)) {
        emptyResults();
        if (!m_text.isEmpty())
            search();
    }
    emit changed();
}

void BookmarkSearch::CaseBoxClick(bool checked)
{
    m_case = checked;
    if (isTextMode(m_mode) && !m_text.isEmpty())
        search();
    emit changed();
}

void BookmarkSearch::SearchButtonClick()
{
    search();
    emit changed();
}

void BookmarkSearch::search()
{
    Board& b = m_board;
    emptyResults();
    const QByteArray path = b.files().BookmarkFileName();
    // An index older than the file is never searched.
    if (!m_index.matches(b.store(), path)) {
        const BusyCursor busy(b.ui());
        try {
            m_index.build(b.store(), path, b.vars().Columns);
        } catch (...) {
            m_index.clear();
            throw;
        }
    }
    if (m_mode == Mode::Duplicates || m_mode == Mode::Similar) {
        m_hint = kLaunchOrDelete;
        fill(m_mode == Mode::Duplicates ? m_index.duplicates() : m_index.similar());
        if (m_results.isEmpty()) {
            m_hint = m_mode == Mode::Duplicates ? kNoDuplicates : kNoSimilar;
            m_status = m_hint;
        } else {
            m_status = groupsText();
        }
    } else {
        const BookmarkIndex::Column column = m_mode == Mode::Url     ? BookmarkIndex::Column::Url
                                             : m_mode == Mode::Title ? BookmarkIndex::Column::Title
                                                                     : BookmarkIndex::Column::Notes;
        fill(m_index.find(column, m_text, m_case));
        m_status = m_results.isEmpty()     ? QStringLiteral("No Bookmarks Found")
                   : m_results.size() == 1 ? QStringLiteral("1 Bookmark found")
                                           : QStringLiteral("%1 Bookmarks found").arg(m_results.size());
    }
    m_resultsVisible = true;
}

void BookmarkSearch::fill(const std::vector<int>& rows)
{
    ++m_version;
    m_results.clear();
    m_results.reserve(qsizetype(rows.size()));
    for (int r : rows)
        m_results.push_back(Result{r, r == BookmarkIndex::kSeparator});
}

BookmarkIndex::Row BookmarkSearch::row(int i) const
{
    if (i < 0 || i >= m_results.size() || m_results[i].separator)
        return {};
    return m_index.row(m_results[i].index);
}

QString BookmarkSearch::groupsText() const
{
    int groups = 0;
    int bookmarks = 0;
    bool inGroup = false;
    for (const Result& r : m_results) {
        if (r.separator) {
            inGroup = false;
            continue;
        }
        ++bookmarks;
        if (!inGroup)
            ++groups;
        inGroup = true;
    }
    // A group holds two bookmarks at least.
    return groups == 1 ? QStringLiteral("%1 Bookmarks in 1 group").arg(bookmarks)
                       : QStringLiteral("%1 Bookmarks in %2 groups").arg(bookmarks).arg(groups);
}

void BookmarkSearch::searchAgain(const QString& why)
{
    m_board.ui().message(why + QStringLiteral(" The list is searched again."), Prompter::Type::Information,
                         Prompter::Buttons::Ok);
    m_index.clear();
    search();
    emit changed();
}

void BookmarkSearch::ListView2Click(int index)
{
    if (index < 0 || index >= m_results.size() || m_results[index].separator)
        return;
    Board& b = m_board;
    const BookmarkIndex::Row row = this->row(index);
    const ListedBookmark listed = m_index.listed(m_results[index].index);
    const QByteArray path = b.files().BookmarkFileName();
    // The row acts on the bookmark it shows, never on whatever its slot
    // holds now.
    if (!listed.isStillThere(b.store(), path))
        return searchAgain(listed.goneText());
    m_hint = kLaunchDeleteEdit;
    emit changed();
    // A protected bookmark opens only from its page, with its password.
    const QStringList buttons = row.isProtected ? QStringList{QStringLiteral("Ignore")}
                                                : QStringList{QStringLiteral("Launch"), QStringLiteral("Delete"),
                                                              QStringLiteral("Edit"), QStringLiteral("Ignore")};
    QStringList lines{QStringLiteral("Select an Option for ") + row.title};
    if (row.isProtected)
        lines << QStringLiteral("This bookmark is password protected: open, delete or edit it from its page.");
    const QString chosen =
        buttons.value(b.ui().choice({QStringLiteral("Launch, Delete or Edit bookmark"), buttons, lines, std::nullopt}));
    if (row.isProtected || chosen.isEmpty() || chosen == QLatin1String("Ignore"))
        return;
    // The slot may have changed while the question was open.
    if (!listed.isStillThere(b.store(), path))
        return searchAgain(listed.goneText());
    if (chosen == QLatin1String("Launch")) {
        if (b.launcher())
            b.launcher()->LaunchListed(listed.page, listed.slot, listed.url, true);
    } else if (chosen == QLatin1String("Delete")) {
        b.records().takeBackup();
        b.records().EraseButton(listed.page, listed.slot);
        m_results.removeAt(index);
        ++m_version;
        m_index.markStale();
    } else if (chosen == QLatin1String("Edit")) {
        BookmarkDialog(b).showListed(listed.page, listed.slot, row.title, AnsiText::toUi(listed.url));
        m_results.removeAt(index);
        ++m_version;
        m_index.markStale();
    }
    emit changed();
}

void BookmarkSearch::MoveBtnClick()
{
    Board& b = m_board;
    const bool groupsMode = !isTextMode(m_mode);
    using Action = RecordOps::BulkAction;
    const Action action = b.records().askBulkAction();
    auto done = [&](bool changedFile) {
        if (changedFile)
            m_index.clear();
        emptyResults();
        emit changed();
    };
    if (action == Action::Ignore || m_results.isEmpty())
        return done(false);
    if (action == Action::Erase) {
        const QString question =
            groupsMode ? QStringLiteral("This will Erase all duplicate bookmarks, except the last entry of each type.  "
                                        "Do you want to continue?")
                       : QStringLiteral("Are you sure you want to delete these bookmarks from Lynkor?");
        if (b.ui().message(question, Prompter::Type::Confirmation, Prompter::Buttons::YesNo) != Prompter::Answer::Yes)
            return done(false);
    }
    QByteArray base;
    if (action != Action::Erase) {
        const QString typed = b.ui().pageName(m_text + QStringLiteral(" Search")).trimmed();
        // No name: the dialog was cancelled.
        if (typed.isEmpty())
            return done(false);
        base = BookmarkFile::PageNameOf(AnsiText::fromUi(typed));
    }
    // Every row acts on the bookmark it shows: when any of them is no
    // longer where it was listed, nothing is done.
    const QList<Result> rows = m_results;
    QList<ListedBookmark> listed;
    listed.reserve(rows.size());
    for (const Result& r : rows)
        listed.push_back(r.separator ? ListedBookmark{} : m_index.listed(r.index));
    QList<ListedBookmark> bookmarks;
    for (const ListedBookmark& l : std::as_const(listed))
        if (!l.page.isEmpty())
            bookmarks.push_back(l);
    const QByteArray path = b.files().BookmarkFileName();
    if (const QList<ListedBookmark> moved = ListedBookmark::moved(b.store(), path, bookmarks); !moved.isEmpty())
        return searchAgain(ListedBookmark::movedText(moved));
    b.records().takeBackup();
    const BusyCursor busy(b.ui());
    // The whole action is one save.
    IniBatch batch(b.store(), path);
    if (action == Action::Erase) {
        for (qsizetype i = 0; i < listed.size(); ++i) {
            const ListedBookmark& l = listed[i];
            if (l.page.isEmpty())
                continue;
            if (!groupsMode) {
                b.records().EraseButton(l.page, l.slot);
            } else if (i + 1 < listed.size() && !listed[i + 1].page.isEmpty()) {
                // Every group keeps the bookmark listed last.
                b.records().EraseButton(l.page, l.slot, RecordOps::WebIconFile::Keep);
            }
        }
    } else {
        // A separator leaves a blank slot between two groups.
        QList<RecordOps::Listed> places;
        for (const ListedBookmark& l : std::as_const(listed))
            places.push_back(RecordOps::Listed{l.page, l.slot});
        b.records().carryToNewPages(base, places, action == Action::Move, RecordOps::Show::First);
    }
    batch.commit();
    done(true);
}

void BookmarkSearch::HelpBtnClick()
{
    m_board.ui().showHelp(kHelpContext);
}

void BookmarkSearch::CloseBtnClick()
{
    caption = QString::fromLatin1(kCaption);
    m_index.clear();
    emptyResults();
    m_text.clear();
    m_case = false;
    m_hint = kLaunchOrDelete;
    emit changed();
}
