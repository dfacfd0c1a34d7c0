/*
 * Builds the about dialog and refills it on each show from the session's program title and contact
 * texts, plus an optional about.jpg picture. The website label becomes a link only when
 * admin::webAddress accepts the session's text. A click ignores the link text the label reports
 * and asks webAddress again. So only an accepted http or https address reaches openUrl.
 */
#include "admin/ui/Uabout.h"

#include "admin/SystemSettings.h"
#include "app/Session.h"
#include "ui/UrlOpener.h"
#include "ui/Controls.h"

#include <QFile>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QPixmap>
#include <QPushButton>
#include <QVBoxLayout>

namespace {

// Makes a named label whose text the user can select and copy with the mouse.
QLabel *label(QWidget *parent, const char *name)
{
    auto *l = controls::named<QLabel>(parent, QString::fromLatin1(name));
    l->setTextInteractionFlags(Qt::TextSelectableByMouse);
    return l;
}

} // namespace

Tabout::Tabout(QWidget *parent) : QDialog(parent)
{
    setObjectName(QStringLiteral("Tabout"));
    setWindowTitle(QStringLiteral("关于...."));

    Image2 = controls::named<QLabel>(this, QStringLiteral("Image2"));
    Image2->setAlignment(Qt::AlignCenter);
    Label1 = label(this, "Label1");
    QFont big = Label1->font();
    big.setPointSize(big.pointSize() + 4);
    big.setBold(true);
    Label1->setFont(big);
    Label2 = label(this, "Label2");
    Label8 = label(this, "Label8");
    Label5 = label(this, "Label5");
    Label4 = label(this, "Label4");
    Label3 = label(this, "Label3");
    Label7 = controls::named<QLabel>(this, QStringLiteral("Label7"));
    // Unlike the other texts, Label7 takes link clicks instead of selection; the activated link
    // string is dropped, and Label7Click works from the session.
    Label7->setTextInteractionFlags(Qt::LinksAccessibleByMouse | Qt::LinksAccessibleByKeyboard);
    Label7->setTextFormat(Qt::RichText);
    connect(Label7, &QLabel::linkActivated, this, [this](const QString &) { Label7Click(); });

    auto *web = new QHBoxLayout;
    web->addWidget(new QLabel(QStringLiteral("网站："), this));
    web->addWidget(Label7, 1);

    BitBtn1 = controls::button(this, QStringLiteral("BitBtn1"), QStringLiteral("确定"));
    BitBtn1->setDefault(true);
    connect(BitBtn1, &QPushButton::clicked, this, &QDialog::accept);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch(1);
    buttons->addWidget(BitBtn1);

    auto *outer = new QVBoxLayout(this);
    outer->addWidget(Image2);
    outer->addWidget(Label1);
    outer->addWidget(Label2);
    outer->addSpacing(8);
    outer->addWidget(Label8);
    outer->addWidget(Label5);
    outer->addWidget(Label4);
    outer->addWidget(Label3);
    outer->addLayout(web);
    outer->addStretch(1);
    outer->addLayout(buttons);
    resize(440, 300);
}

void Tabout::showEvent(QShowEvent *event)
{
    // The base show runs first and then the labels are refilled, so a dialog shown again later
    // carries the session values of that moment.
    QDialog::showEvent(event);
    FormShow();
}

void Tabout::FormShow()
{
    const Session &s = session();
    const QString picture = paths().programFile(QStringLiteral("about.jpg"));
    // A missing file gives a null pixmap, and so does a file that cannot be decoded.
    const QPixmap pixmap = QFile::exists(picture) ? QPixmap(picture) : QPixmap();
    // Wider pictures are scaled down to 400 pixels, so 800 wide becomes 400, while narrower ones
    // keep their width; with no picture the label is hidden so it takes no room.
    Image2->setPixmap(pixmap.isNull() ? QPixmap() : pixmap.scaledToWidth(qMin(pixmap.width(), 400), Qt::SmoothTransformation));
    Image2->setVisible(!pixmap.isNull());
    Label1->setText(s.ProgramTitle);
    Label2->setText(QStringLiteral("版本号：2013.03.01.00.00"));
    Label8->setText(s.CompanyFullName);
    Label5->setText(QStringLiteral("电话：") + s.ContactPhone);
    Label4->setText(QStringLiteral("服务QQ：") + s.ContactQQ);
    Label3->setText(QStringLiteral("EMAIL：") + s.ContactEmail);
    // Only an http or https address is a link; any other text is shown as it stands.
    const QUrl url = admin::webAddress(s.ContactWebsite);
    // Both the address and the shown text are HTML-escaped, because the label renders rich text
    // and the website text comes from the session.
    Label7->setText(url.isEmpty() ? s.ContactWebsite.toHtmlEscaped()
                                  : QStringLiteral("<a href=\"%1\">%2</a>")
                                        .arg(url.toString(QUrl::FullyEncoded).toHtmlEscaped(),
                                             s.ContactWebsite.toHtmlEscaped()));
    // BitBtn1 is the default button, so Enter closes the dialog at once.
    BitBtn1->setFocus();
}

void Tabout::Label7Click()
{
    const QUrl url = admin::webAddress(session().ContactWebsite);
    if (!url.isEmpty()) openUrl(url);
}
