#include "ui/Traducciones.h"

#include <QCoreApplication>
#include <QLibraryInfo>
#include <QLocale>
#include <QTranslator>

namespace trasvelo::ui {

namespace {

// Qt's Spanish catalogue, also for the texts that Qt now writes with an
// ellipsis character ("Show Details…") where the catalogue still has three
// dots ("Show Details..."): without this those stay in English.
class TraductorQt : public QTranslator {
 public:
  using QTranslator::QTranslator;

  QString translate(const char* contexto, const char* fuente, const char* desambiguacion,
                    int n) const override {
    QString traduccion = QTranslator::translate(contexto, fuente, desambiguacion, n);
    if (!traduccion.isNull() || fuente == nullptr) {
      return traduccion;
    }
    const QString puntos = QString::fromUtf8(fuente);
    const QString elipsis = QString::fromUtf8("…");
    if (!puntos.contains(elipsis)) {
      return traduccion;
    }
    QString conTres = puntos;
    conTres.replace(elipsis, QStringLiteral("..."));
    traduccion = QTranslator::translate(contexto, conTres.toUtf8().constData(), desambiguacion, n);
    if (!traduccion.isNull()) {
      traduccion.replace(QStringLiteral("..."), elipsis);
    }
    return traduccion;
  }
};

}  // namespace

bool InstalarTraducciones(QCoreApplication& aplicacion) {
  // Number and date formats follow the texts too: one language everywhere.
  QLocale::setDefault(QLocale(QLocale::Spanish, QLocale::Spain));
  auto* traductor = new TraductorQt(&aplicacion);
  if (!traductor->load(QStringLiteral("qtbase_es"),
                       QLibraryInfo::path(QLibraryInfo::TranslationsPath))) {
    delete traductor;
    return false;
  }
  return QCoreApplication::installTranslator(traductor);
}

}  // namespace trasvelo::ui
