# Doxygen's input filter for the public headers: their comments are plain // comments, written
# to be read in the header, and this turns them into documentation comments as Doxygen reads
# the file. The headers themselves stay as they are.
#   - the comment block that opens a file describes the file;
#   - a comment line of its own documents what follows it, and one after a declaration's ; or ,
#     the declaration it ends;
#   - a comment followed at once by a run of constants documents the whole run (a member
#     group: the colours, the error codes, the value types);
#   - a section rule ("// ---- text ----") stays a plain comment;
#   - the characters that start Doxygen commands, HTML tags or entities in the text are
#     escaped, so that "%s", "<unknown>" and "Window\Height" come out as written.
# Lines keep their numbers, so Doxygen's messages point at the header's own lines.

function escape(text) {
  gsub(/\\/, "&&", text)
  gsub(/[@%<>&#$]/, "\\\\&", text)
  return text
}

function own_comment(s) { return s ~ /^[ \t]*\/\/( |$)/ && s !~ /^[ \t]*\/\/ ----/ }
# A constant of one line: nothing before its = that a function would have, no braces.
function constant(s) { return s ~ /^[ \t]*(inline |static )?constexpr [^(){}=]*=[^{}]*;[ \t]*(\/\/.*)?$/ }

# A line with its comment made a documentation comment: one of its own, or one that follows
# the ; or , ending a declaration (with no quote before it, so that no // in a string is taken).
function convert(s,    at) {
  if (own_comment(s)) {
    match(s, /^[ \t]*\/\//)
    return substr(s, 1, RLENGTH) "/" escape(substr(s, RLENGTH + 1))
  }
  if (s ~ /^[^"\/]*[;,][ \t]*\/\/ /) {
    at = index(s, "// ")
    return substr(s, 1, at - 1) "///<" escape(substr(s, at + 2))
  }
  return s
}

{ line[NR] = $0 }

END {
  n = NR
  # The opening block: its last line gets the @file that makes it the file's description (at
  # the end of the line, where no file name follows it).
  i = 1
  while (i <= n && line[i] ~ /^\/\/( |$)/) {
    out[i] = "///" escape(substr(line[i], 3))
    i++
  }
  if (i > 1) out[i - 1] = out[i - 1] " @file"
  for (; i <= n; i++) {
    out[i] = convert(line[i])
    # A comment block right above two or more constants opens a group that the last one closes.
    if (own_comment(line[i]) && i < n && !own_comment(line[i + 1]) && constant(line[i + 1]) &&
        constant(line[i + 2])) {
      last = i + 1
      while (last < n && constant(line[last + 1])) last++
      out[i] = out[i] " @{"
      for (j = i + 1; j <= last; j++) out[j] = convert(line[j])
      if (out[last] ~ /\/\/\/</) out[last] = out[last] " @}"
      else out[last] = out[last] "  ///< @}"
      i = last
    }
  }
  for (i = 1; i <= n; i++) print out[i]
}
