<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="en" sourcelanguage="zh_CN">
<context>
    <name>AboutDialog</name>
    <message>
        <source>关于 VARNA系统配置工具</source>
        <translation>About VARNA Configurator</translation>
    </message>
    <message>
        <source>VARNA  VARNA系统配置工具 %1 版</source>
        <translation>VARNA  VARNA Configurator %1</translation>
    </message>
</context>
<context>
    <name>CAreaWnd</name>
    <message>
        <source>区域配置</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>分区扩声启用:</source>
        <translation>Zone PA on:</translation>
    </message>
    <message>
        <source>退   出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CAudioPage</name>
    <message>
        <source>输入</source>
        <translation>Input</translation>
    </message>
    <message>
        <source>输出</source>
        <translation>Output</translation>
    </message>
    <message>
        <source>幻象电源开关</source>
        <translation>Phantom power</translation>
    </message>
</context>
<context>
    <name>CCameraWnd</name>
    <message>
        <source>全景 0</source>
        <translation>Overview 0</translation>
    </message>
    <message>
        <source>镜头</source>
        <translation>Shot</translation>
    </message>
    <message>
        <source>摄像头配置</source>
        <translation>Camera</translation>
    </message>
    <message>
        <source>预置位配置</source>
        <translation>Presets</translation>
    </message>
    <message>
        <source>应   用</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>退   出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>保存预置位</source>
        <translation>Save preset</translation>
    </message>
    <message>
        <source>关联开麦话筒</source>
        <translation>Link open mic</translation>
    </message>
    <message>
        <source>波特率：</source>
        <translation>Baud:</translation>
    </message>
    <message>
        <source>数据位：</source>
        <translation>Data bits:</translation>
    </message>
    <message>
        <source>停止位：</source>
        <translation>Stop bits:</translation>
    </message>
    <message>
        <source>校验位：</source>
        <translation>Parity:</translation>
    </message>
    <message>
        <source>控制协议：</source>
        <translation>Protocol:</translation>
    </message>
    <message>
        <source>预览地址</source>
        <translation>Preview URL</translation>
    </message>
    <message>
        <source>摄像头ID:</source>
        <translation>Camera ID:</translation>
    </message>
    <message>
        <source>预置位：</source>
        <translation>Preset:</translation>
    </message>
    <message>
        <source>开麦话筒</source>
        <translation>Open mic</translation>
    </message>
    <message>
        <source>话筒ID</source>
        <translation>Mic ID</translation>
    </message>
    <message>
        <source>，波特率</source>
        <translation>, baud </translation>
    </message>
    <message>
        <source>，数据位</source>
        <translation>, data bits </translation>
    </message>
    <message>
        <source>，停止位</source>
        <translation>, stop bits </translation>
    </message>
    <message>
        <source>，校验位</source>
        <translation>, parity </translation>
    </message>
    <message>
        <source>，协议</source>
        <translation>, protocol </translation>
    </message>
    <message>
        <source>预览已启动</source>
        <translation>preview on</translation>
    </message>
    <message>
        <source>预览未启动</source>
        <translation>preview off</translation>
    </message>
    <message>
        <source>正在连接预览…</source>
        <translation>Connecting the preview…</translation>
    </message>
    <message>
        <source>预览无法打开</source>
        <translation>The preview cannot open</translation>
    </message>
    <message>
        <source>预览已中断</source>
        <translation>The preview stopped</translation>
    </message>
    <message>
        <source>话筒ID为空</source>
        <translation>The mic ID is empty</translation>
    </message>
    <message>
        <source>请输入ID号！</source>
        <translation>Please enter an ID!</translation>
    </message>
    <message>
        <source>话筒ID不符合ID范围[1X001~1X254]</source>
        <translation>Mic ID outside [1X001~1X254]</translation>
    </message>
    <message>
        <source>其中X取值为0至4，0为解除关联</source>
        <translation>X is 0 to 4; 0 unlinks</translation>
    </message>
</context>
<context>
    <name>CChangePassword</name>
    <message>
        <source>修改管理员密码</source>
        <translation>Change admin password</translation>
    </message>
    <message>
        <source>原密码</source>
        <translation>Old</translation>
    </message>
    <message>
        <source>新密码</source>
        <translation>New</translation>
    </message>
    <message>
        <source>确认新密码</source>
        <translation>Confirm</translation>
    </message>
    <message>
        <source>原密码错误，请重新输入!</source>
        <translation>Wrong old password, try again!</translation>
    </message>
    <message>
        <source>新密码不能为空!</source>
        <translation>The new password is empty!</translation>
    </message>
    <message>
        <source>两次输入的新密码不一致!</source>
        <translation>The new passwords differ!</translation>
    </message>
    <message>
        <source>新密码无法保存!</source>
        <translation>The new password cannot be saved!</translation>
    </message>
</context>
<context>
    <name>CIPWindow</name>
    <message>
        <source>请输入设备名称及IP地址</source>
        <translation>Enter the room&apos;s name and IP</translation>
    </message>
    <message>
        <source>IP地址不合法，请重新输入!</source>
        <translation>Invalid IP address, try again!</translation>
    </message>
    <message>
        <source>IP地址重复，请重新输入!</source>
        <translation>IP address in use, try again!</translation>
    </message>
    <message>
        <source>已用于房间：</source>
        <translation>Used by room: </translation>
    </message>
    <message>
        <source>已添加</source>
        <translation>Added</translation>
    </message>
</context>
<context>
    <name>CIdPage</name>
    <message>
        <source>编辑ID:</source>
        <translation>Edit ID:</translation>
    </message>
    <message>
        <source>起始ID:</source>
        <translation>First ID:</translation>
    </message>
    <message>
        <source>强制写入ID:</source>
        <translation>Force ID:</translation>
    </message>
    <message>
        <source>端口1:</source>
        <translation>Port 1:</translation>
    </message>
    <message>
        <source>端口2:</source>
        <translation>Port 2:</translation>
    </message>
    <message>
        <source>端口3:</source>
        <translation>Port 3:</translation>
    </message>
    <message>
        <source>端口4:</source>
        <translation>Port 4:</translation>
    </message>
    <message>
        <source>确定</source>
        <translation>OK</translation>
    </message>
</context>
<context>
    <name>CMaintenancePage</name>
    <message>
        <source>默认IP:</source>
        <translation>Default IP:</translation>
    </message>
    <message>
        <source>已存在</source>
        <translation> in use</translation>
    </message>
    <message>
        <source>请修改IP后再操作！</source>
        <translation>Change the IP first!</translation>
    </message>
    <message>
        <source>     将重置所有参数</source>
        <translation>     resets every setting</translation>
    </message>
    <message>
        <source>恢复出厂设置</source>
        <translation>Factory reset</translation>
    </message>
</context>
<context>
    <name>CMapToolbar</name>
    <message>
        <source>添加/移除</source>
        <translation>Add/Remove</translation>
    </message>
    <message>
        <source>调整布局</source>
        <translation>Layout</translation>
    </message>
    <message>
        <source>退  出</source>
        <translation>Exit</translation>
    </message>
</context>
<context>
    <name>CMeetingPage</name>
    <message>
        <source>先进先出</source>
        <translation>FIFO</translation>
    </message>
    <message>
        <source>普通模式</source>
        <translation>Normal</translation>
    </message>
    <message>
        <source>自由模式</source>
        <translation>Open</translation>
    </message>
    <message>
        <source>发言模式:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>最大开麦数:</source>
        <translation>Max mics:</translation>
    </message>
</context>
<context>
    <name>CModePage</name>
    <message>
        <source>管理模式</source>
        <translation>Central unit</translation>
    </message>
    <message>
        <source>单元模式</source>
        <translation>Delegate unit</translation>
    </message>
    <message>
        <source>全部关闭</source>
        <translation>All off</translation>
    </message>
    <message>
        <source>音源</source>
        <translation>Source</translation>
    </message>
    <message>
        <source>背景音乐</source>
        <translation>BGM</translation>
    </message>
    <message>
        <source>音源+背景音乐</source>
        <translation>Source+BGM</translation>
    </message>
    <message>
        <source>设备模式:</source>
        <translation>Mode:</translation>
    </message>
    <message>
        <source>线路输出:</source>
        <translation>Line out:</translation>
    </message>
    <message>
        <source>单元耳机:</source>
        <translation>Phones:</translation>
    </message>
    <message>
        <source>单元 ID:</source>
        <translation>Unit ID:</translation>
    </message>
    <message>
        <source>主机 ID:</source>
        <translation>Central ID:</translation>
    </message>
    <message>
        <source>单元组播:</source>
        <translation>Multicast:</translation>
    </message>
    <message>
        <source>主机组播:</source>
        <translation>Multicast:</translation>
    </message>
    <message>
        <source>单元ID不符合ID范围[1X001~1X254]</source>
        <translation>Unit ID outside [1X001~1X254]</translation>
    </message>
    <message>
        <source>其中X取值为0至4</source>
        <translation>X is 0 to 4</translation>
    </message>
    <message>
        <source>主机ID不符合ID范围[5X001~5X254]</source>
        <translation>Central ID outside [5X001~5X254]</translation>
    </message>
    <message>
        <source>其中X取值为0至9</source>
        <translation>X is 0 to 9</translation>
    </message>
</context>
<context>
    <name>CNetworkPage</name>
    <message>
        <source>IP格式不正确</source>
        <translation>The IP address is malformed</translation>
    </message>
    <message>
        <source>请重新设置IP！</source>
        <translation>Please set the IP again!</translation>
    </message>
    <message>
        <source>子掩码IP格式不正确</source>
        <translation>The subnet mask is malformed</translation>
    </message>
    <message>
        <source>请重新设置子掩码！</source>
        <translation>Please set the mask again!</translation>
    </message>
    <message>
        <source>网关IP格式不正确</source>
        <translation>The gateway is malformed</translation>
    </message>
    <message>
        <source>请重新设置网关！</source>
        <translation>Please set the gateway again!</translation>
    </message>
    <message>
        <source>MAC格式不正确,请以</source>
        <translation>The MAC is malformed, set it as</translation>
    </message>
    <message>
        <source>xx.xx.xx.xx.xx.xx的格式设置MAC！</source>
        <translation>xx.xx.xx.xx.xx.xx!</translation>
    </message>
    <message>
        <source>修改目的IP已存在</source>
        <translation>The new IP is already in use</translation>
    </message>
    <message>
        <source>默认IP:</source>
        <translation>Default IP:</translation>
    </message>
    <message>
        <source>已存在</source>
        <translation> in use</translation>
    </message>
    <message>
        <source>请修改IP后再操作！</source>
        <translation>Change the IP first!</translation>
    </message>
    <message>
        <source>     将重置所有参数</source>
        <translation>     resets every setting</translation>
    </message>
    <message>
        <source>尚未读到设备的默认IP</source>
        <translation>Default IP not read yet</translation>
    </message>
    <message>
        <source>已重新查询，请稍后再操作！</source>
        <translation>Asked again; try in a moment!</translation>
    </message>
    <message>
        <source>恢复所有参数</source>
        <translation>Reset all</translation>
    </message>
    <message>
        <source>修改</source>
        <translation>Apply</translation>
    </message>
    <message>
        <source>设备IP:</source>
        <translation>IP:</translation>
    </message>
    <message>
        <source>子网掩码:</source>
        <translation>Mask:</translation>
    </message>
    <message>
        <source>设备网关:</source>
        <translation>Gateway:</translation>
    </message>
    <message>
        <source>设备MAC:</source>
        <translation>MAC:</translation>
    </message>
</context>
<context>
    <name>CRoomAddBar</name>
    <message>
        <source>地址不可用</source>
        <translation>Address unusable</translation>
    </message>
    <message>
        <source>添 加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Unnamed</translation>
    </message>
</context>
<context>
    <name>CRoomList</name>
    <message>
        <source>是否继续操作？</source>
        <translation>Continue?</translation>
    </message>
    <message>
        <source>删除</source>
        <translation>Delete</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>状态</source>
        <translation>State</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>查找: </source>
        <translation>Find: </translation>
    </message>
    <message>
        <source>名称：</source>
        <translation>Name: </translation>
    </message>
</context>
<context>
    <name>CSettingsPanel</name>
    <message>
        <source>离线:上次读到</source>
        <translation>Offline: last read</translation>
    </message>
    <message>
        <source>未读取</source>
        <translation>Not read</translation>
    </message>
    <message>
        <source>设备版本</source>
        <translation>Version</translation>
    </message>
    <message>
        <source>音频调节</source>
        <translation>Audio</translation>
    </message>
    <message>
        <source>会议设置</source>
        <translation>Meeting</translation>
    </message>
    <message>
        <source>模式管理</source>
        <translation>Mode</translation>
    </message>
    <message>
        <source>单元参数</source>
        <translation>Units</translation>
    </message>
    <message>
        <source>网络参数</source>
        <translation>Network</translation>
    </message>
    <message>
        <source>ID设置</source>
        <translation>IDs</translation>
    </message>
    <message>
        <source>摄像跟踪</source>
        <translation>Camera tracking</translation>
    </message>
    <message>
        <source>分区扩声</source>
        <translation>Zones</translation>
    </message>
    <message>
        <source>其他</source>
        <translation>Other</translation>
    </message>
</context>
<context>
    <name>CUnitManageWnd</name>
    <message>
        <source>已登记</source>
        <translation>Registered</translation>
    </message>
    <message>
        <source>已添加图标</source>
        <translation>On the map</translation>
    </message>
    <message>
        <source>名称</source>
        <translation>Name</translation>
    </message>
    <message>
        <source>输入添加单元ID:</source>
        <translation>Unit ID to add:</translation>
    </message>
    <message>
        <source>添 加</source>
        <translation>Add</translation>
    </message>
    <message>
        <source>退 出</source>
        <translation>Exit</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>地图上已没有空位</source>
        <translation>The map has no free place</translation>
    </message>
    <message>
        <source>请先移动或移除部分单元！</source>
        <translation>Move or remove some units first!</translation>
    </message>
    <message>
        <source>添加单元ID为空</source>
        <translation>The unit ID is empty</translation>
    </message>
    <message>
        <source>请输入ID号！</source>
        <translation>Please enter an ID!</translation>
    </message>
    <message>
        <source>添加单元ID不符合ID范围[1X001~1X254]</source>
        <translation>Unit ID outside [1X001~1X254]</translation>
    </message>
    <message>
        <source>其中X取值为0至4</source>
        <translation>X is 0 to 4</translation>
    </message>
</context>
<context>
    <name>CUnitMap</name>
    <message>
        <source>打开麦克风</source>
        <translation>Mic on</translation>
    </message>
    <message>
        <source>关闭麦克风</source>
        <translation>Mic off</translation>
    </message>
    <message>
        <source>重命名</source>
        <translation>Rename</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>音量</source>
        <translation>Vol</translation>
    </message>
    <message>
        <source>灵敏度</source>
        <translation>Gain</translation>
    </message>
</context>
<context>
    <name>CUnitParamPage</name>
    <message>
        <source>主席单元</source>
        <translation>Chair unit</translation>
    </message>
    <message>
        <source>代表单元</source>
        <translation>Delegate unit</translation>
    </message>
    <message>
        <source>无</source>
        <translation>None</translation>
    </message>
    <message>
        <source>区域1</source>
        <translation>Zone 1</translation>
    </message>
    <message>
        <source>区域2</source>
        <translation>Zone 2</translation>
    </message>
    <message>
        <source>区域3</source>
        <translation>Zone 3</translation>
    </message>
    <message>
        <source>区域4</source>
        <translation>Zone 4</translation>
    </message>
    <message>
        <source>当前单元:</source>
        <translation>Unit:</translation>
    </message>
    <message>
        <source>所有单元</source>
        <translation>All units</translation>
    </message>
    <message>
        <source>未选择</source>
        <translation>None chosen</translation>
    </message>
    <message>
        <source>未命名</source>
        <translation>Unnamed</translation>
    </message>
    <message>
        <source>所有单元:</source>
        <translation>All units:</translation>
    </message>
    <message>
        <source>麦克风灵敏度:</source>
        <translation>Mic gain:</translation>
    </message>
    <message>
        <source>按键灵敏度:</source>
        <translation>Key sensitivity:</translation>
    </message>
    <message>
        <source>耳机音量:</source>
        <translation>Headphones:</translation>
    </message>
    <message>
        <source>单元类型:</source>
        <translation>Unit type:</translation>
    </message>
    <message>
        <source>分区位置:</source>
        <translation>Zone:</translation>
    </message>
    <message>
        <source>未读取</source>
        <translation>Not read</translation>
    </message>
</context>
<context>
    <name>CVersionPage</name>
    <message>
        <source>软件:</source>
        <translation>SW:</translation>
    </message>
    <message>
        <source>固件:</source>
        <translation>FW:</translation>
    </message>
</context>
<context>
    <name>CWarnWnd</name>
    <message>
        <source>请输入密码！</source>
        <translation>Enter the password!</translation>
    </message>
    <message>
        <source>NOTE:请慎重操作！！！</source>
        <translation>NOTE: proceed with care!</translation>
    </message>
    <message>
        <source>输入密码错误，请重新输入密码!</source>
        <translation>Wrong password, try again!</translation>
    </message>
</context>
<context>
    <name>CZoneLauncher</name>
    <message>
        <source>区域配置</source>
        <translation>Zones</translation>
    </message>
</context>
<context>
    <name>FrameComposer</name>
    <message>
        <source>VARNA配置</source>
        <translation>VARNA Config</translation>
    </message>
    <message>
        <source>房间列表</source>
        <translation>Rooms</translation>
    </message>
    <message>
        <source>配  置</source>
        <translation>Settings</translation>
    </message>
    <message>
        <source>单       元</source>
        <translation>Units</translation>
    </message>
</context>
<context>
    <name>MainWidget</name>
    <message>
        <source>关于 VARNA系统配置工具(&amp;A)...</source>
        <translation>&amp;About VARNA Configurator...</translation>
    </message>
    <message>
        <source>修改管理员密码(&amp;P)...</source>
        <translation>Change admin &amp;password...</translation>
    </message>
</context>
<context>
    <name>NamePrompt</name>
    <message>
        <source>名称含有无法保存的字符（如表情符号），请重新输入!</source>
        <translation>The name holds characters that cannot be kept (such as emoji)!</translation>
    </message>
    <message>
        <source>名称太长（最多20字节），请重新输入!</source>
        <translation>The name is too long (20 bytes at most)!</translation>
    </message>
    <message>
        <source>名称含有控制字符，请重新输入!</source>
        <translation>The name holds control characters!</translation>
    </message>
</context>
<context>
    <name>QtDialogHost</name>
    <message>
        <source>管理员密码已修改</source>
        <translation>Admin password changed</translation>
    </message>
    <message>
        <source>请牢记新密码！</source>
        <translation>Keep the new password safe!</translation>
    </message>
    <message>
        <source>保存失败</source>
        <translation>Saving failed</translation>
    </message>
    <message>
        <source>无法保存房间和单元到文件“%1”：%2。</source>
        <translation>The rooms and units could not be saved to &quot;%1&quot;: %2.</translation>
    </message>
    <message>
        <source>可以重试，或者不保存直接关闭：本次的更改将丢失，原文件保持不变。</source>
        <translation>Retry, or close without saving: this session&apos;s changes are lost and the file stays as it was.</translation>
    </message>
    <message>
        <source>重试</source>
        <translation>Retry</translation>
    </message>
    <message>
        <source>不保存关闭</source>
        <translation>Close without saving</translation>
    </message>
    <message>
        <source>保存房间</source>
        <translation>Save rooms</translation>
    </message>
    <message>
        <source>启动时未能读出房间文件“%1”，它原有的房间仍保存在文件中。</source>
        <translation>The rooms file &quot;%1&quot; could not be read at start; its rooms are still in it.</translation>
    </message>
    <message>
        <source>用本次的房间列表替换文件，文件中原有的房间和单元将丢失；不保存则文件保持不变。</source>
        <translation>Replacing the file with this session&apos;s room list loses the rooms and units in it; without saving the file stays as it was.</translation>
    </message>
    <message>
        <source>替换文件</source>
        <translation>Replace file</translation>
    </message>
</context>
<context>
    <name>SkinnedDialog</name>
    <message>
        <source>房间：</source>
        <translation>Room: </translation>
    </message>
    <message>
        <source>  IP：</source>
        <translation>  IP: </translation>
    </message>
    <message>
        <source>取 消</source>
        <translation>Cancel</translation>
    </message>
    <message>
        <source>确 定</source>
        <translation>OK</translation>
    </message>
</context>
</TS>
