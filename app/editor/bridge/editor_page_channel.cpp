#include "app/editor/bridge/editor_page_channel.h"

#include "app/editor/bridge/editor_page_scripts.h"

namespace dravel {

namespace {

// Dispatches `detail` (an expression giving JSON text) as `event` on document.
QString dispatch(const char* event, const QString& detail) {
  return QStringLiteral("document.dispatchEvent(new CustomEvent(%1,{detail:%2}))")
      .arg(editorJsonText(QString::fromLatin1(event)), detail);
}

}  // namespace

QString editorProbeScript(const QString& nonce) {
  Json call = Json::object();
  call["id"] = kEditorProbeCallId;
  call["handler"] = kEditorProbeHandler;
  call["args"] = Json::array({Json{{"nonce", json::toStd(nonce)}}});
  return dispatch(kEditorCallEvent, editorJsonText(editorJsonText(call))) + u';';
}

QString editorAsyncRunScript(const Json& id, const QString& body) {
  // The outcome is written in a second step, so a value JSON cannot write
  // (a cycle, a BigInt) still ends the run, as a failure.
  const QString idText = editorJsonText(id);
  return QStringLiteral(
             "void (async function(){%1})()"
             ".then(function(v){return {id:%2,ok:true,value:v===undefined?null:v};},"
             "function(e){return {id:%2,ok:false,error:String(e&&e.message||e)};})"
             ".then(function(d){var t;try{t=JSON.stringify(d);}"
             "catch(x){t=JSON.stringify({id:d.id,ok:false,error:String(x&&x.message||x)});}%3;});")
      .arg(body, idText, dispatch(kEditorDoneEvent, QStringLiteral("t")));
}

}  // namespace dravel
