# The binfmt_misc entries that hand i386 ELF programs (32-bit wine's loader
# among them) to an emulator, whatever their names. Sourced by
# scripts/setup.sh and scripts/test.sh.
binfmt=/proc/sys/fs/binfmt_misc
# As binfmt_misc shows them; registering writes each byte as \xNN.
i386_elf_magic=7f454c4601010100000000000000000002000300
i386_elf_mask=fffffffffffefe00fffffffffffffffffeffffff

i386_enabled_handlers() { # prints the path of each enabled one
  local entry
  for entry in "$binfmt"/*; do
    case "${entry##*/}" in register | status) continue ;; esac
    grep -qx "magic $i386_elf_magic" "$entry" 2>/dev/null && grep -qx enabled "$entry" 2>/dev/null \
      && echo "$entry"
  done
  return 0
}
