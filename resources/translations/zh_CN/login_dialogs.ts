<?xml version="1.0" encoding="utf-8"?>
<!DOCTYPE TS>
<TS version="2.1" language="zh_CN">
<context>
    <name>QObject</name>
    <message>
        <source>Login Code verification</source>
        <translation>两步验证</translation>
    </message>
    <message>
        <source>Login CodeTips%1%2</source>
        <translation>为了您的账号安全，我们已向您的账号%1发送验证码（%2分钟内有效），请输入验证码：</translation>
    </message>
    <message>
        <source>Login GetCodeAgain%1</source>
        <translation>重新获取%1</translation>
    </message>
    <message>
        <source>LoginCode Expired</source>
        <translation>验证码已过期，请重新获取。</translation>
    </message>
    <message>
        <source>LoginCode wrong</source>
        <translation>验证码错误</translation>
    </message>
    <message>
        <source>LoginCode TooOften</source>
        <translation>验证码获取过于频繁，请稍后再试。</translation>
    </message>
    <message>
        <source>LoginCode Overmuch</source>
        <translation>今日验证码获取次数已达上限，请明天再试。</translation>
    </message>
    <message>
        <source>Server upgrade notification</source>
        <translation>服务器维护通知</translation>
    </message>
    <message>
        <source>knew</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>Contact us</source>
        <translation>联系我们</translation>
    </message>
    <message>
        <source>New Version</source>
        <translation>发现新版本</translation>
    </message>
    <message>
        <source>Upgrade</source>
        <translation>升级</translation>
    </message>
    <message>
        <source>Cancel</source>
        <translation>取消</translation>
    </message>
    <message>
        <source>Upgrade Now</source>
        <translation>立即升级</translation>
    </message>
    <message>
        <source>Upgrade Exit</source>
        <translation>退出</translation>
    </message>
    <message>
        <source>Version Upgrade</source>
        <translation>升级提示</translation>
    </message>
    <message>
        <source>Version low</source>
        <translation>当前版本过低，请前往官网下载最新版本。</translation>
    </message>
    <message>
        <source>Version Download</source>
        <translation>下载</translation>
    </message>
    <message>
        <source>Version Knew</source>
        <translation>知道了</translation>
    </message>
    <message>
        <source>Pellox Download Website</source>
        <translation>https://www.pellox.cn/material/show/664454441640005</translation>
    </message>
    <message>
        <source>Customer Service center</source>
        <translation>帮助中心</translation>
    </message>
    <message>
        <source>Online Service</source>
        <translation>在线客服</translation>
    </message>
    <message>
        <source>Online Mail</source>
        <translation>邮箱</translation>
    </message>
    <message>
        <source>PhoneNum</source>
        <translation>手机号</translation>
    </message>
    <message>
        <source>Successful replication</source>
        <translation>复制成功</translation>
    </message>
    <message>
        <source>Account Merge Title</source>
        <translation>账号升级通知</translation>
    </message>
    <message>
        <source>Account Merge Tips</source>
        <translation>Norvik账号体系已完成升级。
请下载并登录最新版Pellox App完成账号升级。</translation>
    </message>
    <message>
        <source>Login DownloadApp</source>
        <translation>扫码下载App</translation>
    </message>
    <message>
        <source>Scan download</source>
        <translation>使用手机扫描二维码，下载Pellox App</translation>
    </message>
    <message>
        <source>Login Use Pwd</source>
        <translation>密码登录</translation>
    </message>
</context>
</TS>
