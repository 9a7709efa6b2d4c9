#pragma once

// The names of the parts, relationships and XML namespaces of a Word document package.
namespace ostrel::WordNamespaces {

inline constexpr const char* main = "http://schemas.openxmlformats.org/wordprocessingml/2006/main";
inline constexpr const char* relationships = "http://schemas.openxmlformats.org/officeDocument/2006/relationships";
inline constexpr const char* packageRelationships = "http://schemas.openxmlformats.org/package/2006/relationships";
inline constexpr const char* contentTypes = "http://schemas.openxmlformats.org/package/2006/content-types";
inline constexpr const char* officeDocument =
    "http://schemas.openxmlformats.org/officeDocument/2006/relationships/officeDocument";
inline constexpr const char* styles = "http://schemas.openxmlformats.org/officeDocument/2006/relationships/styles";

} // namespace ostrel::WordNamespaces
