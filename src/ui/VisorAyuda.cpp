/*
 * Shows compiled help files in a window of the program's own. PaginaAyuda serves pages,
 * stylesheets and images from the open ChmFile under the "chm" scheme. VisorAyuda puts that page
 * beside a contents tree and keeps the two in step both ways. AyudaChm is the Ayuda service that
 * opens each requested file into its one viewer and brings it forward. The viewer owns the ChmFile
 * and lends the page a raw pointer through Usar, so the page must get the new file before the old
 * one is released, and must drop the pointer before the viewer goes.
 */
#include "ui/VisorAyuda.h"

#include <QKeySequence>
#include <QShortcut>

#include <QApplication>
#include <QDesktopServices>
#include <QHeaderView>
#include <QSplitter>
#include <QTextDocument>
#include <QTreeWidget>
#include <QVBoxLayout>
#include <optional>

#include "platform/Chm.h"
#include "platform/Error.h"
#include "ui/Dialogos.h"

namespace trasvelo::ui {

namespace fs = std::filesystem;

namespace {

// The role under which each contents entry keeps its object path.
constexpr int kRolObjeto = Qt::UserRole;

// Splits at the first '#' after the first character, so a leading '#' stays in the path:
// "/a.htm#b" gives path "/a.htm" and fragment "b".
QUrl UrlDe(const std::string& objeto) {
  QUrl url;
  url.setScheme(QString::fromLatin1(VisorAyuda::kEsquema));
  const QString texto = QString::fromStdString(objeto);
  const qsizetype almohadilla = texto.indexOf(QLatin1Char('#'), 1);
  url.setPath(almohadilla < 0 ? texto : texto.left(almohadilla));
  if (almohadilla >= 0)
    url.setFragment(texto.mid(almohadilla + 1));
  return url;
}

}  // namespace

PaginaAyuda::PaginaAyuda(QWidget* parent) : QTextBrowser(parent) {
  // Links are followed here: pages of the help file in this view, anything
  // else (a web address) in the desktop's own program.
  setOpenLinks(false);
  connect(this, &QTextBrowser::anchorClicked, this, &PaginaAyuda::Seguir);
}

void PaginaAyuda::Seguir(const QUrl& url) {
  // A link with no scheme matches neither branch and is not followed.
  if (url.scheme() == QLatin1String(VisorAyuda::kEsquema)) {
    setSource(url);
  } else if (!url.scheme().isEmpty()) {
    QDesktopServices::openUrl(url);
  }
}

QVariant PaginaAyuda::loadResource(int type, const QUrl& name) {
  // Stylesheets and images resolve against the page on show: "img.gif" under chm:/dir/a.htm
  // becomes chm:/dir/img.gif.
  const QUrl url = name.isRelative() ? source().resolved(name) : name;
  // Other schemes, and any request made while no file is in use, go to QTextBrowser's own loading.
  if (url.scheme() != QLatin1String(VisorAyuda::kEsquema) || !chm_) {
    return QTextBrowser::loadResource(type, name);
  }
  std::optional<std::string> bytes;
  try {
    bytes = chm_->Read(url.path().toStdString());
  } catch (const platform::FileError&) {
    // A damaged object shows as a missing one; the file opened.
  }
  // An empty QVariant leaves the resource out of the page. The failure is recorded with its
  // fragment, while a success is recorded without one.
  if (!bytes) {
    fallidos_.append(url.toString());
    return {};
  }
  cargados_.append(url.toString(QUrl::RemoveFragment));
  return QByteArray(bytes->data(), static_cast<qsizetype>(bytes->size()));
}

// Qt::Window keeps the viewer a top-level window even when it is given a parent.
VisorAyuda::VisorAyuda(QWidget* parent) : QWidget(parent, Qt::Window) {
  setObjectName(QStringLiteral("VisorAyuda"));
  resize(820, 560);
  auto* divisor = new QSplitter(Qt::Horizontal, this);
  arbol_ = new QTreeWidget(divisor);
  arbol_->setObjectName(QStringLiteral("Contenido"));
  arbol_->setHeaderHidden(true);
  arbol_->setColumnCount(1);
  pagina_ = new PaginaAyuda(divisor);
  pagina_->setObjectName(QStringLiteral("Pagina"));
  divisor->addWidget(arbol_);
  divisor->addWidget(pagina_);
  // The contents keep their width and the page takes any extra. The initial sizes add up to the
  // 820-pixel window.
  divisor->setStretchFactor(0, 0);
  divisor->setStretchFactor(1, 1);
  divisor->setSizes({240, 580});
  auto* capa = new QVBoxLayout(this);
  capa->setContentsMargins(0, 0, 0, 0);
  capa->addWidget(divisor);

  // Picking an entry shows its page. An entry with no object path, a heading only, leaves the page
  // as it is.
  connect(arbol_, &QTreeWidget::currentItemChanged, this, [this](QTreeWidgetItem* item) {
    if (!item)
      return;
    const QString objeto = item->data(0, kRolObjeto).toString();
    if (!objeto.isEmpty())
      pagina_->setSource(UrlDe(objeto.toStdString()));
  });
  // The reverse direction: a page reached by a link or by history selects its entry in the
  // contents.
  connect(pagina_, &QTextBrowser::sourceChanged, this, &VisorAyuda::MarcarEnContenido);
  // Escape puts the viewer away, as it does a dialog.
  auto* cerrar = new QShortcut(QKeySequence(Qt::Key_Escape), this);
  connect(cerrar, &QShortcut::activated, this, &QWidget::close);
}

VisorAyuda::~VisorAyuda() {
  // The page view reads from the file until it goes.
  pagina_->Usar(nullptr);
}

void VisorAyuda::Abrir(const fs::path& archivo) {
  // The file opens and its contents are read before anything changes, so a throw from either step
  // leaves the viewer as it was.
  auto nuevo = std::make_unique<platform::ChmFile>(archivo);
  std::vector<platform::ChmTopic> temas = nuevo->Contents();  // may throw: keep the old one

  pagina_->Usar(nuevo.get());
  // The old file is destroyed here, after the page has already been switched to the new one.
  chm_ = std::move(nuevo);
  setWindowTitle(chm_->Title().empty() ? QString::fromStdString(archivo.filename().string())
                                       : QString::fromStdString(chm_->Title()));
  {
    // Clearing and refilling the tree would otherwise fire currentItemChanged and load pages
    // midway.
    const QSignalBlocker bloqueo(arbol_);
    arbol_->clear();
    Llenar(nullptr, temas);
    arbol_->expandAll();
  }
  // Back and forward must not reach pages of the file that was open before.
  pagina_->clearHistory();
}

// Depth first, in the file's order; a null parent makes top-level entries.
void VisorAyuda::Llenar(QTreeWidgetItem* padre, const std::vector<platform::ChmTopic>& temas) {
  for (const platform::ChmTopic& tema : temas) {
    auto* item = padre ? new QTreeWidgetItem(padre) : new QTreeWidgetItem(arbol_);
    item->setText(0, QString::fromStdString(tema.title));
    item->setData(0, kRolObjeto, QString::fromStdString(tema.local));
    Llenar(item, tema.children);
  }
}

void VisorAyuda::MostrarIndice() {
  // The start page is the file's default topic, else the first top-level entry. With neither, no
  // page is loaded.
  std::string inicio = chm_ ? chm_->DefaultTopic() : std::string();
  if (inicio.empty() && arbol_->topLevelItemCount() > 0)
    inicio = arbol_->topLevelItem(0)->data(0, kRolObjeto).toString().toStdString();
  arbol_->show();
  if (!inicio.empty())
    MostrarTema(inicio);
  arbol_->setFocus();
}

void VisorAyuda::MostrarTema(const std::string& objeto) {
  const QUrl url = UrlDe(objeto);
  // The page on show may come from the file as it was before Abrir read it
  // again: read it anew.
  const bool misma =
      pagina_->source().adjusted(QUrl::RemoveFragment) == url.adjusted(QUrl::RemoveFragment);
  pagina_->setSource(url);
  if (misma)
    pagina_->reload();
}

std::string VisorAyuda::PaginaActual() const {
  const QUrl fuente = pagina_->source();
  return fuente.isEmpty() ? std::string() : fuente.path().toStdString();
}

void VisorAyuda::MarcarEnContenido(const QUrl& url) {
  // Only the path counts: the scheme and the fragment of the page are ignored.
  const QString ruta = url.path();
  // Blocked so that selecting the entry does not reload its page and lose the fragment the page
  // was opened at.
  const QSignalBlocker bloqueo(arbol_);
  for (QTreeWidgetItemIterator it(arbol_); *it; ++it) {
    QString objeto = (*it)->data(0, kRolObjeto).toString();
    // Cuts the entry's object at '#', as UrlDe does, before comparing: "/Ayuda.htm#x" matches the
    // page chm:/ayuda.htm, since the comparison ignores case.
    objeto =
        objeto.left(objeto.indexOf(QLatin1Char('#'), 1) < 0 ? objeto.size()
                                                            : objeto.indexOf(QLatin1Char('#'), 1));
    if (objeto.compare(ruta, Qt::CaseInsensitive) == 0) {
      arbol_->setCurrentItem(*it);
      return;
    }
  }
  // No matching entry clears the selection, so a stale entry is not left highlighted.
  arbol_->setCurrentItem(nullptr);
}

AyudaChm::AyudaChm(fs::path directorioPrograma) : directorio_(std::move(directorioPrograma)) {}

AyudaChm::~AyudaChm() = default;

fs::path AyudaChm::Ruta(const std::string& archivo) const {
  const fs::path ruta(archivo);
  // Any name with a directory part is used as given; "ayuda.chm" becomes the program directory's
  // ayuda.chm.
  return ruta.has_parent_path() ? ruta : directorio_ / ruta;
}

bool AyudaChm::Preparar(const std::string& archivo) {
  // The viewer is created on first use with no parent. The file is opened again on every request,
  // so a file replaced on disk is read anew.
  if (!visor_)
    visor_ = std::make_unique<VisorAyuda>();
  try {
    visor_->Abrir(Ruta(archivo));
    return true;
  } catch (const platform::FileError& error) {
    MostrarError(nullptr, error.what());
    return false;
  }
}

void AyudaChm::Mostrar() {
  QWidget* modal = QApplication::activeModalWidget();
  // When a modal dialog other than the viewer is up and does not already own it, the viewer is
  // moved under that dialog.
  if (modal != nullptr && modal != visor_.get() && visor_->parentWidget() != modal) {
    Adoptar(modal);
  }
  visor_->show();
  visor_->raise();
  visor_->activateWindow();
}

namespace {

// Gives the viewer a new parent (null: none) as a window of its own, where
// it was and as visible as it was.
void CambiarPadre(VisorAyuda& visor, QWidget* padre) {
  // Reparenting hides the window and may move it, so its place and visibility are captured first.
  const QRect donde = visor.geometry();
  const bool visible = visor.isVisible();
  visor.setParent(padre, Qt::Window);  // hides it
  if (visible) {
    visor.setGeometry(donde);
    visor.show();
  }
}

}  // namespace

void AyudaChm::Adoptar(QWidget* dueno) {
  CambiarPadre(*visor_, dueno);
  // A widget's children outlive its destroyed signal: the viewer is given
  // back in time, unless another dialog has taken it meanwhile.
  QObject::connect(dueno, &QObject::destroyed, visor_.get(), [this, dueno] {
    if (visor_->parentWidget() == dueno)
      Soltar();
  });
}

void AyudaChm::Soltar() {
  CambiarPadre(*visor_, nullptr);
}

void AyudaChm::AbrirIndiceAyuda(const std::string& archivo) {
  if (!Preparar(archivo))
    return;
  visor_->MostrarIndice();
  Mostrar();
}

void AyudaChm::AbrirTemaAyuda(const std::string& archivo, int tema) {
  if (!Preparar(archivo))
    return;
  std::optional<std::string> objeto;
  try {
    // A negative topic looks nothing up, so it ends in the "no tiene el tema" message below.
    if (tema >= 0)
      objeto = visor_->Archivo()->TopicOfContext(static_cast<uint32_t>(tema));
  } catch (const platform::FileError& error) {
    MostrarError(nullptr, error.what());
    return;
  }
  if (!objeto) {
    // The message names the full path from Ruta, not the name as the caller gave it.
    MostrarError(nullptr, "El archivo de ayuda " + Ruta(archivo).string() + " no tiene el tema " +
                              std::to_string(tema) + ".");
    return;
  }
  visor_->MostrarTema(*objeto);
  Mostrar();
}

}  // namespace trasvelo::ui
