# Drops the paragraph macros scdoc writes where they start nothing (right
# after a heading, or right before another block or the end of an indented
# block, which gets it after instead), which mandoc -T lint warns about.
function is_block(line) { return line ~ /^\.(SH|SS|P|PP|TH)( |$)/ }
{
  if (held && $0 == ".RE") { print; previous = $0; next }
  if (held) {
    held = 0
    if (!is_block($0)) print ".P"
  }
  if ($0 == ".P" && (previous ~ /^\.(SH|SS|TH|P|PP)( |$)/)) next
  if ($0 == ".P") { held = 1; next }
  print
  previous = $0
}
