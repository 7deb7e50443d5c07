/* SPDX-License-Identifier: MIT */
/* Added to the default linker script on riscv64 (see SysoutFlags.cmake):
 * .got, with the PLT's slots, goes right after .dynamic, inside RELRO,
 * instead of after its end. */
SECTIONS
{
  .got : { *(.got.plt) *(.igot.plt) *(.got) *(.igot) }
}
INSERT AFTER .dynamic;
