# Prints the first value alone.
puts STDIN.read.split.first
