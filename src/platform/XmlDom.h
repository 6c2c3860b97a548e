#pragma once

#include <cstdint>
#include <filesystem>
#include <memory>
#include <string>
#include <string_view>
#include <vector>

// The XML DOM service over libxml2. Text crosses as program text
// (Windows-1252): what it cannot hold becomes '?'.
namespace trasvelo::platform {

class XmlDocument;
struct XmlDocumentData;

// A handle to a node of one document; empty when a lookup found nothing.
// Handles stay valid while their document lives, also for nodes removed from
// the tree or created and never appended.
class XmlNode {
 public:
  XmlNode() = default;
  explicit operator bool() const { return node_ != nullptr; }

  std::string Name() const;
  // All descendant text, in document order.
  std::string Text() const;
  // The same, adding to `lost` the characters that program text cannot
  // hold (each read as '?').
  std::string Text(size_t& lost) const;
  // All descendant text as the document holds it (UTF-8).
  std::string TextUtf8() const;
  // Replaces the element's content by that text.
  void SetText(std::string_view text);
  // Attributes are written in the order first set.
  void SetAttribute(std::string_view name, std::string_view value);
  void SetAttribute(std::string_view name, int64_t value);
  std::string Attribute(std::string_view name) const;

  class XmlNodeList SelectNodes(std::string_view xpath) const;
  XmlNode SelectSingleNode(std::string_view xpath) const;
  XmlNode FirstChild() const;
  void AppendChild(XmlNode child);
  void RemoveChild(XmlNode child);

  void* Raw() const { return node_; }

 private:
  friend class XmlDocument;
  friend class XmlNodeList;
  XmlNode(void* node, std::shared_ptr<XmlDocumentData> doc) : node_(node), doc_(std::move(doc)) {}
  void* node_ = nullptr;
  std::shared_ptr<XmlDocumentData> doc_;
};

// The matches of a query, in document order.
class XmlNodeList {
 public:
  XmlNodeList() = default;
  size_t Length() const { return nodes_.size(); }
  // Empty node past the end.
  XmlNode Item(size_t index) const;

 private:
  friend class XmlNode;
  friend class XmlDocument;
  std::vector<void*> nodes_;
  std::shared_ptr<XmlDocumentData> doc_;
};

class XmlDocument {
 public:
  XmlDocument();  // an empty document
  ~XmlDocument();
  XmlDocument(const XmlDocument&) = delete;
  XmlDocument& operator=(const XmlDocument&) = delete;

  // Parses the file safely (no network, no external entities or DTDs, no
  // entity blow-up). True on success. A file that is missing or does not
  // parse leaves the document empty; LoadError() then says why.
  bool Load(const std::filesystem::path& file);
  bool LoadFromMemory(std::string_view bytes);
  // Why the last load failed, with the file's name in front: "FILE: línea 2,
  // columna 14: ..."; empty after a load that worked.
  const std::string& LoadError() const;
  // The same without the file's name, for a message that names it already.
  const std::string& LoadReason() const;

  XmlNode DocumentElement() const;
  XmlNodeList SelectNodes(std::string_view xpath) const;
  XmlNode SelectSingleNode(std::string_view xpath) const;
  XmlNode FirstChild() const;

  XmlNode CreateElement(std::string_view name);
  // type 1 (element) only, empty namespace: the same as CreateElement.
  XmlNode CreateNode(int type, std::string_view name, std::string_view namespaceUri);
  void AppendChild(XmlNode child);
  void RemoveChild(XmlNode child);

  // The document as the serializer writes it: the loaded XML declaration and
  // its encoding kept; UTF-8 when the document had none.
  std::string Serialize() const;
  // Serialize() written atomically over `file`. XmlError naming the file.
  void Save(const std::filesystem::path& file) const;

 private:
  friend class XmlStreamWriter;
  std::shared_ptr<XmlDocumentData> data_;
};

// A new document written as it is made, without holding it: the XML
// declaration and every top-level node of a loaded document but its root,
// then a new root element made piece by piece. The bytes are those that
// Serialize() writes for the loaded document with its root replaced by the
// same element built node by node: the same escaping, the loaded document's
// encoding (UTF-8 when it declared none), and what that encoding cannot hold
// as character references. Names and text cross as program text
// (Windows-1252); names are plain ASCII, each attribute is set once, and a
// text ends at a NUL, as a node's text does.
//
// A value that XML cannot hold (a control character other than tab, line
// feed and carriage return) is an XmlError, as is a top-level node that the
// encoding cannot write: no file is made that would not load again.
class XmlStreamWriter {
 public:
  // Writes into `file`, which is replaced only by Commit(); until then, and
  // after any failure, the older file stays. Errors name the file.
  XmlStreamWriter(const XmlDocument& loaded, const std::filesystem::path& file);
  // Makes every check and keeps nothing: a trial.
  explicit XmlStreamWriter(const XmlDocument& loaded);
  ~XmlStreamWriter();
  XmlStreamWriter(const XmlStreamWriter&) = delete;
  XmlStreamWriter& operator=(const XmlStreamWriter&) = delete;

  void StartElement(std::string_view name);
  // Only right after StartElement.
  void Attribute(std::string_view name, std::string_view value);
  void Attribute(std::string_view name, int64_t value);
  // The element's text; an empty text leaves the element empty.
  void Text(std::string_view text);
  void EndElement();
  // The root closed: the file takes the place of the older one.
  void Commit();

 private:
  struct State;
  std::unique_ptr<State> s_;
};

}  // namespace trasvelo::platform
