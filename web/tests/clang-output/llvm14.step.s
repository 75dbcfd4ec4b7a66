	.text
	.file	"main.cpp"
	.section	.text.__original_main,"",@
	.hidden	__original_main                 # -- Begin function __original_main
	.functype	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi (i32, i32) -> (i32)
	.functype	__original_main () -> (i32)
	.functype	__deret_step (i32, i32) -> ()
	.import_module	__deret_step, deret
	.import_name	__deret_step, step
	.functype	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi (i32, i32) -> (i32)
	.type	__original_main,@function
__original_main:                        # @__original_main
.Lfunc_begin0:
	.file	50 "/src/deret" "src/main.cpp"
	.loc	50 10 0                         # src/main.cpp:10:0
	.functype	__original_main () -> (i32)
	.local  	i32, i32, i32, i32, i32
# %bb.0:
	global.get	__stack_pointer
	local.set	0
	i32.const	32
	local.set	1
	local.get	0
	local.get	1
	i32.sub 
	local.set	2
	local.get	2
	global.set	__stack_pointer
.Ltmp0:
	.loc	50 18 9 prologue_end            # src/main.cpp:18:9
	i32.const	0
	local.get	2
	call	__deret_step
	i32.const	0
	local.set	4
	local.get	2
	local.get	4
	i32.store	24
.LBB0_1:                                # =>This Inner Loop Header: Depth=1
.Ltmp1:
	.loc	50 28 22                        # src/main.cpp:28:22
	loop    	                                # label0:
	i32.const	1
	local.get	2
	call	__deret_step
	local.get	2
	i32.load	20
	local.set	19
	.loc	50 28 19 is_stmt 0              # src/main.cpp:28:19
	i32.const	_ZNSt3__24coutE
	local.set	20
	local.get	20
	local.get	19
	call	_ZNSt3__213basic_ostreamIcNS_11char_traitsIcEEElsEi
	drop
	.loc	50 28 28                        # src/main.cpp:28:28
	i32.const	.L.str.3
	drop
	.loc	50 29 9 is_stmt 1               # src/main.cpp:29:9
	i32.const	2
	local.get	2
	call	__deret_step
	local.get	2
	i32.load	24
	local.set	23
	end_loop
	local.get	79
	return
	end_function
.Ltmp12:
