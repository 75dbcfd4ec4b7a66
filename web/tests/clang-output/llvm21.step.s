	.file	"main.cpp"
	.file	1 "/" "main.cpp"
	.globaltype	__stack_pointer, i32
	.functype	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi (i32, i32) -> (i32)
	.functype	__original_main () -> (i32)
	.functype	main (i32, i32) -> (i32)
	.functype	__deret_step (i32, i32) -> ()
	.import_module	__deret_step, deret
	.import_name	__deret_step, step
	.functype	__original_main () -> (i32)
	.functype	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi (i32, i32) -> (i32)
	.functype	main (i32, i32) -> (i32)
	.section	.text.__original_main,"",@
	.hidden	__original_main                 # -- Begin function __original_main
	.globl	__original_main
	.type	__original_main,@function
__original_main:                        # @__original_main
.Lfunc_begin0:
	.loc	1 10 0                          # main.cpp:10:0
	.functype	__original_main () -> (i32)
	.local  	i32, i32, i32, i32
# %bb.0:                                # %entry
	global.get	__stack_pointer
	i32.const	32
	i32.sub 
	local.set	0
	local.get	0
	global.set	__stack_pointer
	local.get	0
	i32.const	0
	i32.store	28
.Ltmp0:
	.loc	1 18 9 prologue_end             # main.cpp:18:9
	i32.const	0
	local.get	0
	call	__deret_step
	local.get	0
	i32.const	0
	i32.store	24
.LBB0_1:                                # %do.body
                                        # =>This Inner Loop Header: Depth=1
.Ltmp1:
	.loc	1 28 22                         # main.cpp:28:22
	loop    	                                # label0:
	i32.const	1
	local.get	0
	call	__deret_step
	local.get	0
	i32.load	20
	local.set	1
	.loc	1 28 19 is_stmt 0               # main.cpp:28:19
	i32.const	_ZNSt3__24coutE
	local.get	1
	call	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi
	.loc	1 28 28                         # main.cpp:28:28
	i32.const	.L.str.3
	drop
	.loc	1 29 9 is_stmt 1                # main.cpp:29:9
	i32.const	2
	local.get	0
	call	__deret_step
	local.get	0
	local.get	0
	i32.load	24
	end_loop
	local.get	3
	return
	end_function
.Ltmp12:
